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
  /// Call `finish` first. TCP resets a socket that is closed with bytes unread, and then drops what
  /// it has not delivered yet.
  ~SocketLink() { ::close(socket_); }

  Connection& connection() { return connection_; }

  /// Sends as much as the socket takes, and never blocks. Call it after making changes. If the peer
  /// has gone, all that it sent is applied before this throws.
  void send() {
    for (connection_.flush(); !connection_.output().empty(); connection_.flush()) {
      auto const bytes = connection_.output();
      ssize_t const sent = ::send(socket_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent < 0) {
        int const error = errno;
        while (!isTransient(error) && receive()) continue;
        return throwUnlessTransient(error, "send");
      }
      connection_.consume(static_cast<std::size_t>(sent));
    }
  }

  /// Blocks until the socket has bytes or room for those that wait, and moves them both ways.
  /// False once the peer has sent its last byte.
  [[nodiscard]] bool exchange() {
    await(!connection_.output().empty());
    receive();
    send();
    return !peerIsDone_;
  }

  /// Sends and receives until `done()`. Throws if the peer leaves first.
  void runUntil(auto const& done) {
    send();
    while (!done()) {
      bool const moreMayCome = exchange() || !connection_.output().empty();
      if (!moreMayCome && !done()) throw std::runtime_error("the peer has closed its end");
    }
  }

  /// Returns when the socket has taken every change. That is never, if a change refers to an entity
  /// that is in a directory and is not attached.
  void drain() {
    runUntil([&] { return connection_.idle(); });
  }

  /// Ends the link without loss: drains it, says that no more will come, and applies what the peer
  /// sends until it says the same. What changes from here on is not sent.
  void finish() {
    drain();
    ::shutdown(socket_, SHUT_WR);  // If the peer has reset the link, reading comes to that.
    while (!peerIsDone_) {
      await(false);
      receive();
    }
  }

 private:
  void await(bool wantsRoom) {
    pollfd ready{.fd = socket_, .events = 0, .revents = 0};
    if (!peerIsDone_) ready.events |= POLLIN;
    if (wantsRoom) ready.events |= POLLOUT;
    if (ready.events != 0 && ::poll(&ready, 1, -1) < 0) throwUnlessTransient(errno, "poll");
  }

  // False if there was nothing to read.
  bool receive() {
    std::array<std::byte, 16384> buffer;
    ssize_t const received = ::recv(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (received < 0) throwUnlessTransient(errno, "recv");
    if (received == 0) peerIsDone_ = true;
    if (received > 0) connection_.receive({buffer.data(), static_cast<std::size_t>(received)});
    return received > 0;
  }

  static bool isTransient(int error) { return error == EAGAIN || error == EINTR; }
  static void throwUnlessTransient(int error, char const* call) {
    if (!isTransient(error)) throw std::system_error(error, std::generic_category(), call);
  }

  int socket_;
  Connection connection_;
  bool peerIsDone_ = false;
};
