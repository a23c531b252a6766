// An input served as a peer would send it: a Unix socket pair whose far end
// sends the bytes and closes. What does not fit the pair's buffer is
// dropped, as a peer cut short.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

// The near end's handle (-1 when no pair could be made); sent gets the
// bytes that went in.
inline int SocketPairInput(const uint8_t* data, size_t size, size_t* sent) {
  int ends[2];
  *sent = 0;
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
  while (*sent < size) {
    const ssize_t n = send(ends[1], data + *sent, size - *sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0) break;
    *sent += static_cast<size_t>(n);
  }
  close(ends[1]);
  return ends[0];
}
