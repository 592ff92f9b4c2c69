// SPDX-License-Identifier: LGPL-2.1-or-later
// The operating-system services the library uses. Each service has one
// implementation file per OS (..._posix.cpp, ..._win32.cpp), chosen by the
// build; nothing outside this folder includes an OS header.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

enum class SerialWrite { Written, Failed, TimedOut };
// Writes one byte. A port that takes nothing for timeoutMilliseconds (a
// printer that stopped reading, a hung adapter) gives TimedOut rather than
// holding the caller for ever.
SerialWrite serialWriteByte(SerialHandle handle, unsigned char byte, int timeoutMilliseconds);

// Reads up to count bytes that have already arrived; never waits. Returns the
// number of bytes delivered, 0 on failure.
int serialRead(SerialHandle handle, unsigned char* buffer, int count);

// Throws away the bytes that have already arrived and not been read; never
// waits and reports nothing.
void serialDiscardInput(SerialHandle handle);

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

// Throws away the bytes that have already arrived and not been read, at most
// limit of them; never waits and reports nothing.
void socketDiscardInput(SocketHandle socket, std::size_t limit);

void socketShutdownSend(SocketHandle socket);
void socketClose(SocketHandle socket);

// A socket address of any family, as the resolver gives it.
struct SocketAddress {
    int family = 0;  // the system's AF_ value
    int length = 0;
    alignas(8) unsigned char bytes[128] = {};
};

// addressNetworkOrder:port as a socket address.
SocketAddress ipv4SocketAddress(std::uint32_t addressNetworkOrder, std::uint16_t port);

enum class ResolveStatus { Resolved, NotFound, TimedOut };
// The TCP addresses of a host name or numeric address (IPv4 or IPv6) and a
// port, in the order the resolver prefers. A timeoutMilliseconds above 0
// bounds the lookup (getaddrinfo_a on Linux, GetAddrInfoExW on Windows);
// 0 leaves the resolver's own time.
ResolveStatus resolveHost(const char* host, std::uint16_t port, int timeoutMilliseconds,
                          std::vector<SocketAddress>& addresses);

// A new stream socket of the family, kNoSocket on failure.
SocketHandle socketOpenStream(int family);

// Connects to the address. A timeoutMilliseconds above 0 bounds the wait
// (the socket is non-blocking afterwards); 0 is the blocking connect of the
// system, with its own time-out.
bool socketConnectWithin(SocketHandle socket, const SocketAddress& address,
                         int timeoutMilliseconds);

enum class ConnectStart { Connected, Pending, Failed };
// Begins a connect to the address without waiting for it; the socket is
// non-blocking afterwards. Pending: socketWaitConnects tells how it ends.
ConnectStart socketConnectStart(SocketHandle socket, const SocketAddress& address);

// Waits at most timeoutMilliseconds (-1: without end) until one of the
// pending connects of sockets (at most 64) has ended. Ready: ended is its
// index and connected whether it succeeded. TimedOut also when a signal cut
// the wait short; Failed when the system could not wait at all.
WaitStatus socketWaitConnects(const std::vector<SocketHandle>& sockets, int timeoutMilliseconds,
                              std::size_t& ended, bool& connected);

// ---- Device files ------------------------------------------------------------

// An open device or file; kNoDeviceFile when none.
using DeviceFileHandle = std::intptr_t;
inline constexpr DeviceFileHandle kNoDeviceFile = -1;

// Whether the name is a device or file path of this system that is not a
// serial port: on Linux any name beginning with "/", on Windows LPT1 to LPT9
// (a ":" after it allowed) and shares "\\host\printer".
bool isDeviceFileName(const char* name);

// Opens a device or file that exists for writing and, where the device can
// answer (character devices such as /dev/usb/lp0), reading. FIFOs and
// regular files are opened for writing only (a file is appended to). The
// handle never makes a read or a write wait without bound. readable tells
// whether reads can return anything.
DeviceFileHandle deviceFileOpen(const char* name, bool& readable);

enum class DeviceWrite { Written, Failed };
// Writes every byte, waiting up to timeoutMilliseconds each time the device
// takes nothing; a closed reader is a failure, never a signal.
DeviceWrite deviceFileWrite(DeviceFileHandle handle, const unsigned char* bytes, std::size_t count,
                            int timeoutMilliseconds);

// The bytes already waiting, up to count; 0 when none or on failure.
int deviceFileRead(DeviceFileHandle handle, unsigned char* buffer, int count);

// Waits at most timeoutMilliseconds for bytes to read; Failed where the
// device cannot tell (the caller then waits the whole time).
WaitStatus deviceFileWaitReadable(DeviceFileHandle handle, int timeoutMilliseconds);

void deviceFileClose(DeviceFileHandle handle);

// ---- Printer queues ------------------------------------------------------------

enum class QueueLookup { Found, Missing, NoServer };
// Whether the system has a printer queue of that name (the Windows spooler;
// CUPS on Linux). On CUPS, NoServer when the server could not be reached or
// gave no answer within timeoutMilliseconds: the lookup of its name, the
// connection and its answer together. The Windows spooler is local: Found or
// Missing, the time not used.
QueueLookup printerQueueFind(const char* queue, int timeoutMilliseconds);

// Submits the bytes as one raw job to the queue: a document of datatype
// "RAW" on Windows, of format application/vnd.cups-raw on CUPS. False when
// the queue refused it. On CUPS each wait on the server lasts at most
// timeoutMilliseconds: the lookup of its name and the connection, each
// answer, each 64 KB of the job it takes in; a job it refused or stopped
// taking is cancelled. The Windows spooler does not use the time.
bool printerQueueSubmit(const char* queue, const char* jobName, const unsigned char* bytes,
                        std::size_t count, int timeoutMilliseconds);

// Whether jobs may still be submitted while the library unloads: not on
// Windows, where the loader lock is held then.
bool printerQueueUsableWhileUnloading();

// ---- Thread slots ------------------------------------------------------------

// A value of a pointer's size that every thread holds for itself, null until
// the thread sets it (a pthread key; a TLS index on Windows). No destructor
// runs when a thread ends: a slot holds plain numbers, or pointers that
// something else owns, so nothing is left behind by a thread that ends. (A
// C++ thread_local would be dynamic TLS in a library that hosts load with
// dlopen, which LeakSanitizer's scan of a host trips over.)
using ThreadSlot = std::uintptr_t;
inline constexpr ThreadSlot kNoThreadSlot = ~static_cast<ThreadSlot>(0);

// A new slot, kNoThreadSlot when the system has none left.
ThreadSlot threadSlotCreate();
// Frees the slot; what threads held in it is forgotten.
void threadSlotDelete(ThreadSlot slot);
void* threadSlotValue(ThreadSlot slot);
void threadSlotSetValue(ThreadSlot slot, void* value);

// ---- Time, environment, files ------------------------------------------------

void sleepMilliseconds(int milliseconds);

// Writes a diagnostic line to the host's standard output and flushes it. When
// nobody reads that output any more (a pipe whose reader has gone) the write
// fails and the failure is ignored: it never raises a signal in the host.
void writeDiagnostic(const char* format, std::va_list args);

struct LocalTime {
    int day;    // 1..31
    int month;  // 1..12
    int year;   // four digits
    int hour;   // 0..23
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

// Creates a file that does not exist yet, open for writing in binary mode:
// a name that already stands (file or link) gives null with errno EEXIST.
// userOnly makes it readable by this user alone.
std::FILE* createExclusiveFile(const char* path, bool userOnly);

// Whether a finished file may be moved to path: nothing stands there, or a
// regular file, or a link (the link itself is replaced, its target never
// touched). Folders, devices and pipes are refused.
bool replaceableByFile(const char* path);

// Moves the file at from to the name to, replacing what stood there in one
// step, so a reader of to finds the old file or the new one.
bool replaceFile(const char* from, const char* to);

// Whether c separates the folders of a path.
bool isPathSeparator(char c);

// Opens an existing regular file for reading in binary mode. Anything else at
// path (a FIFO, a device such as /dev/zero, a folder) gives null, at once:
// the open never waits for a writer.
std::FILE* openRegularFile(const char* path);

// What stands at a path, links followed.
enum class FileKind {
    Missing,  // nothing, or nothing this process may look at
    Regular,  // a file on a disk
    Directory,
    Pipe,    // a FIFO; on Windows a named pipe (\\.\pipe\name)
    Device,  // a character or block device: /dev/zero, a terminal, NUL, COM1
    Other,   // a socket
};
// Tells what stands at path without reading from it, at once: a FIFO without
// a writer, a device that never ends or a pipe that never answers is named,
// not waited on.
FileKind fileKind(const char* path);

// The run time's number for the file under an open stream.
int fileNumber(std::FILE* file);

// Appends prefix and then text to the file through a text-mode translation:
// every LF becomes CR LF in the file, on every OS. The file is opened and
// closed within the call; false when it could not be opened.
bool appendTextRecord(const char* path, const std::string& prefix, const std::string& text);

}  // namespace quilvane::platform
