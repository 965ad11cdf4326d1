// Carries the bytes of a connection over a stream socket. Copy it, or fit it to your event loop.
#pragma once

#include <kel/attrlog/Connection.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>

/// Owns the socket. Errors come out as exceptions; after one, start again with a new link.
class SocketLink {
 public:
  using Connection = Kel::NboAttrLog::Connection;

  SocketLink(int socket, Kel::Ptr<Kel::Dir> const& dir, Connection::Options const& options)
      : socket_(socket), connection_(dir, options) {}
  ~SocketLink() { ::close(socket_); }

  Connection& connection() { return connection_; }

  /// Sends as much as the socket takes, and never blocks. Call it after making changes.
  void send() {
    for (connection_.flush(); !connection_.output().empty(); connection_.flush()) {
      auto const bytes = connection_.output();
      ssize_t const sent = ::send(socket_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent < 0) return throwUnlessTransient("send");
      connection_.consume(static_cast<std::size_t>(sent));
    }
  }

  /// Blocks until the socket has bytes or room for those that wait, and moves them both ways.
  /// False once the peer has closed its end.
  [[nodiscard]] bool exchange() {
    pollfd ready{.fd = socket_, .events = POLLIN, .revents = 0};
    if (!connection_.output().empty()) ready.events |= POLLOUT;
    if (::poll(&ready, 1, -1) < 0) throwUnlessTransient("poll");

    std::array<std::byte, 16384> buffer;
    ssize_t const received = ::recv(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (received == 0) return false;
    if (received < 0) throwUnlessTransient("recv");
    if (received > 0) connection_.receive({buffer.data(), static_cast<std::size_t>(received)});
    send();
    return true;
  }

  /// Sends and receives until `done()`. Throws if the peer leaves first.
  void runUntil(auto const& done) {
    send();
    while (!done()) {
      if (!exchange()) throw std::runtime_error("the peer has closed its end");
    }
  }

  /// Returns when the socket has taken every change.
  void drain() {
    runUntil([&] { return connection_.idle(); });
  }

 private:
  static void throwUnlessTransient(char const* call) {
    if (errno != EAGAIN && errno != EINTR) {
      throw std::system_error(errno, std::generic_category(), call);
    }
  }

  int socket_;
  Connection connection_;
};
