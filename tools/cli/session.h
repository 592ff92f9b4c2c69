// SPDX-License-Identifier: LGPL-2.1-or-later
// One run of the command-line host: the loaded library, the family of names
// its calls use, and the printer port, opened before the first subcommand
// that needs it. The library closes it as it unloads, as it promises every
// host (and logs that close): the host does not close it a second time.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

#include "library.h"
#include "output.h"
#include "quilvane.h"

namespace quilvane::cli {

// A function that the loaded build of the library does not export.
class MissingFunction : public std::runtime_error {
  public:
    explicit MissingFunction(const std::string& name) : std::runtime_error(name), name_(name) {}
    const std::string& name() const { return name_; }

  private:
    std::string name_;
};

class Session {
  public:
    // family is "VEK_" or "ZAL_"; port may be empty when no subcommand needs it.
    Session(Library& library, std::string family, std::string port);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The exported function family + name as the type F; throws
    // MissingFunction when the loaded library has none of that name.
    template <typename F>
    F function(const char* name) const {
        std::string full = family_ + name;
        Symbol symbol = library_.find(full.c_str());
        if (!symbol) throw MissingFunction(full);
        return reinterpret_cast<F>(symbol);
    }
    // The full exported name, as messages show it.
    std::string functionName(const char* name) const { return family_ + name; }

    // Opens the port once (VEK_IniciaPorta); false, with a message on standard
    // error naming the subcommand that needed it, when the library could not.
    bool openPort(const std::string& subcommand);
    // Closes the port if this run opened it (VEK_FechaPorta); false when the
    // close failed (a printer queue refused the last job it handed on).
    bool closePort();

    // The serial rate given to the library, for the messages of a failed open.
    void setSerialRate(int rate) { serialRate_ = rate; }
    // How long opening a network printer may take ("TempoConexao", set with
    // VEK_DefineOpcao before the open; 0 for the system's own time-out).
    void setConnectTimeout(int milliseconds) { connectTimeoutMs_ = milliseconds; }
    int connectTimeout() const { return connectTimeoutMs_; }

    // The paper width a part of the run gave (--paper, 58 or 80 mm) and set
    // as the library's LarguraPapel, which holds for the rest of the run; 0
    // while none has.
    void setPaper(int millimetres) { paper_ = millimetres; }
    int paper() const { return paper_; }

    const std::string& port() const { return port_; }
    const Library& library() const { return library_; }

  private:
    Library& library_;
    std::string family_;
    std::string port_;
    bool open_ = false;
    int serialRate_ = 19200;
    int connectTimeoutMs_ = 0;
    int paper_ = 0;
};

// The function Name of quilvane.h, of the session's family, as its own type:
//   QUILVANE_FUNCTION(session, ImprimeTexto)("Hello\n")
#define QUILVANE_FUNCTION(session, Name) (session).function<decltype(&VEK_##Name)>(#Name)

// A result line (a status, a model name) on the results stream, standard
// output unless setResultStream chose another.
void printResult(const std::string& line);
void setResultStream(std::FILE* stream);

// A message on standard error, "quilvane <subcommand>: <message>", after
// what the library said before it; returns the exit status 1.
int fail(const std::string& subcommand, const std::string& message);

// Where the library's messages are kept, and whether to show them (on
// standard error: --verbose).
void setLibraryMessages(LibraryOutput* output, bool show);
// What the library said since the last call, shown first when asked for.
std::string libraryMessages();

// What the port name stands for, as messages show it: "the network printer at
// 192.168.0.50 (TCP port 9100)", "the serial port COM1", "the printer queue
// Caixa", "the device /dev/usb/lp0".
std::string describePort(const std::string& port);

// Why a port name cannot name a printer on this system (LPT1 on Linux), for
// a usage error; empty when it may.
std::string portNameProblem(const std::string& port);

// The kinds of port names, as the library tells them apart.
extern const char* const kPortKinds;

}  // namespace quilvane::cli
