// The operating-system services the library uses. Each service has one
// implementation file per OS (..._posix.cpp, ..._win32.cpp), chosen by the
// build; nothing outside this folder includes an OS header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace quilvane::platform {

// ---- Serial port -----------------------------------------------------------

// An open port; kNoSerialHandle when none (the value of INVALID_HANDLE_VALUE).
using SerialHandle = std::intptr_t;
inline constexpr SerialHandle kNoSerialHandle = -1;

// Opens the named port for reading and writing, exclusively. A port that is
// missing or already in use gives kNoSerialHandle.
SerialHandle serialOpen(const char* name);

enum class SerialSetup {
    Ok,
    DefinitionRefused,  // the definition text could not be turned into settings
    StateRefused,       // the port refused the settings
    TimeoutsRefused,    // the port refused the "return at once" read time-outs
};

// Applies a definition text such as "baud=19200 data=8 parity=n stop=1 dtr=on
// rts=on" and sets reads to return at once with what has already arrived.
SerialSetup serialConfigure(SerialHandle handle, const char* definition);

// Writes one byte; false when the system call failed.
bool serialWriteByte(SerialHandle handle, unsigned char byte);

// Reads up to count bytes that have already arrived; never waits. Returns the
// number of bytes delivered, 0 on failure.
int serialRead(SerialHandle handle, unsigned char* buffer, int count);

void serialClose(SerialHandle handle);

// The outcome of waiting on a port or a socket.
enum class WaitStatus { Ready, TimedOut, Failed };
// Waits until input has arrived on the port or the time is up.
WaitStatus serialWaitReadable(SerialHandle handle, int timeoutMilliseconds);

// ---- TCP sockets -------------------------------------------------------------

using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

// The socket library's start and release (WSAStartup 2.2 / WSACleanup on
// Windows; nothing to do on POSIX). Callers keep the start/release balance.
bool socketLibraryStart();
void socketLibraryRelease();

// A new IPv4 stream socket, kNoSocket on failure.
SocketHandle socketOpenTcp();

// Parses a numeric dotted IPv4 address, optionally followed by ":port", which
// is accepted and ignored. Host names are refused.
bool parseIPv4Address(const char* text, std::uint32_t& addressNetworkOrder);

// Blocking connect to addressNetworkOrder:port.
bool socketConnect(SocketHandle socket, std::uint32_t addressNetworkOrder, std::uint16_t port);

void socketSetNonBlocking(SocketHandle socket);

enum class SendStatus { Sent, WouldBlock, Failed };
// One send call. On Sent, sent holds the number of bytes the system accepted
// (at least 1 unless count is 0). A closed connection is Failed, never a signal.
SendStatus socketSend(SocketHandle socket, const unsigned char* bytes, std::size_t count,
                      std::size_t& sent);

// Waits until the socket can take more data or the time is up.
WaitStatus socketWaitWritable(SocketHandle socket, int timeoutMilliseconds);
// Waits until input has arrived on the socket (or the peer closed it) or the
// time is up.
WaitStatus socketWaitReadable(SocketHandle socket, int timeoutMilliseconds);

// One recv call; -1 on failure (including "nothing has arrived yet" on a
// non-blocking socket), 0 when the peer closed the connection.
int socketReceive(SocketHandle socket, unsigned char* buffer, int count);

void socketShutdownSend(SocketHandle socket);
void socketClose(SocketHandle socket);

// ---- Time, environment, files ------------------------------------------------

void sleepMilliseconds(int milliseconds);

struct LocalTime {
    int day;     // 1..31
    int month;   // 1..12
    int year;    // four digits
    int hour;    // 0..23
    int minute;
    int second;
};
LocalTime localTimeNow();

// The value of an environment variable, empty when it is not set.
std::string environmentVariable(const char* name);

// The separator between directory and file names.
char pathSeparator();

// The directory for the receipt's working files: the environment variable
// TEMP. On POSIX, where TEMP is seldom set, TMPDIR and then /tmp stand in for
// it; on Windows an unset TEMP gives the empty text.
std::string temporaryDirectory();

// Replaces whatever stands at path by a new, empty file made for this call
// only, open for reading and writing in binary mode. A link at path is
// removed itself, its target never touched; when the name cannot be removed
// or someone else creates it first, the result is null rather than a stream
// to a file that is not ours. The caller closes the stream.
std::FILE* createNewFile(const char* path);

// The run time's number for the file under an open stream.
int fileNumber(std::FILE* file);

// Appends prefix and then text to the file through a text-mode translation:
// every LF becomes CR LF in the file, on every OS. The file is opened and
// closed within the call; false when it could not be opened.
bool appendTextRecord(const char* path, const std::string& prefix, const std::string& text);

}  // namespace quilvane::platform
