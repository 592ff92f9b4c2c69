// SPDX-License-Identifier: LGPL-2.1-or-later
// The few socket operations the TCP transport needs, one file per system
// (net_posix.cpp, net_win32.cpp), so the transport's serving loop is the
// same everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quilvane::vprinter::net {

// A socket handle wide enough for both systems; kNoSocket is none.
using Socket = std::intptr_t;
constexpr Socket kNoSocket = -1;

// Whether text is an IPv4 address in dotted form.
bool isIPv4(const std::string& text);
// Hosts that may wait for the listener at once: a printer serves one host
// at a time and lets every other wait its turn rather than refusing it.
constexpr int kBacklog = 512;
// A listener on address:port, or kNoSocket with error set to why not.
Socket listenOn(const std::string& address, int port, std::string* error);
// The port a socket is bound to (the one the system chose for port 0); 0
// when it cannot tell.
int localPort(Socket socket);
// Whether the socket has something to read (a connection to accept, bytes,
// or the peer's close) within timeoutMs.
bool readable(Socket socket, int timeoutMs);
// The next connection on the listener, or kNoSocket; with sendBuffer
// above 0, its send buffer is set to that many bytes.
Socket acceptConnection(Socket listener, int sendBuffer = 0);
// Up to size bytes: their count, 0 once the peer has closed, -1 on error.
long receiveSome(Socket socket, char* buffer, std::size_t size);
// Sends what the connection takes of size bytes now, without waiting:
// their count, 0 when its buffers are full, -1 when it failed.
long sendSome(Socket socket, const char* bytes, std::size_t size);
// Whether the connection can take bytes (or has failed) within timeoutMs.
bool writable(Socket socket, int timeoutMs);
void closeSocket(Socket socket);

}  // namespace quilvane::vprinter::net
