// SPDX-License-Identifier: LGPL-2.1-or-later
// The host's results and the library's own messages on separate streams. The
// library writes its diagnostics ("recv failed", "unable to open comport") on
// the process's standard output; the host sends them to standard error, so
// that standard output holds only the result lines a script reads.
#pragma once

#include <cstdio>
#include <string>

namespace quilvane::cli {

// From now on, whatever the process writes on standard output goes to
// standard error; returns a stream on the original standard output (stdout
// itself when it cannot be kept apart).
std::FILE* separateLibraryOutput();

// The encoding of the terminal's text, as the option CodificacaoTexto names
// it: "utf-8", "cp1252", or "" when it is neither (the text then goes out
// unchanged). From the locale on Linux, the ANSI code page on Windows.
std::string terminalEncoding();

// All of standard input, as bytes; false when it could not be read.
bool readStandardInput(std::string& text);

}  // namespace quilvane::cli
