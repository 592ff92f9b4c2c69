// SPDX-License-Identifier: LGPL-2.1-or-later
// The host's results and the library's own messages on separate streams. The
// library writes its diagnostics ("recv failed", "unable to resolve host name
// ...") on the process's standard output; the host keeps them in a file of
// their own, so that standard output holds only the result lines a script
// reads, and shows them on standard error with --verbose. Kept, they also let
// a failure name its cause without --verbose (the host name that did not
// resolve).
#pragma once

#include <cstdio>
#include <string>

namespace quilvane::cli {

class LibraryOutput {
  public:
    LibraryOutput() = default;
    ~LibraryOutput();
    LibraryOutput(const LibraryOutput&) = delete;
    LibraryOutput& operator=(const LibraryOutput&) = delete;

    // From now on, whatever the process writes on standard output is kept
    // for take(), or goes to standard error where no file can keep it.
    // Returns a stream on the original standard output (stdout itself when
    // it cannot be kept apart).
    std::FILE* start();
    // Whether take() sees the library's messages; false when they go
    // straight to standard error.
    bool kept() const { return kept_ >= 0; }
    // What the library wrote since the last take, which is then dropped.
    std::string take();

  private:
    int kept_ = -1;           // the descriptor of the file that standard output now is
    long long consumed_ = 0;  // what take() has read of it, where it could not be emptied
};

// The encoding of the terminal's text, as the option CodificacaoTexto names
// it: "utf-8", "cp1252", or "" when it is neither (the text then goes out
// unchanged). From the locale on Linux, the ANSI code page on Windows.
std::string terminalEncoding();
// The terminal's character set as a person knows it: the locale's codeset
// ("ANSI_X3.4-1968" for C and POSIX) on Linux, "code page 850" on Windows.
std::string terminalCharacterSet();

// Standard input, as bytes, up to most bytes; false when it could not be
// read.
bool readStandardInput(std::string& text, std::size_t most);

#ifndef _WIN32
// A file without a name in folder, read and written, appended to, which goes
// with the process; -1 when none can be made there.
int anonymousFile(const std::string& folder);
// Such a file in TMPDIR, or /tmp when TMPDIR has none.
int privateFile();
#endif

}  // namespace quilvane::cli
