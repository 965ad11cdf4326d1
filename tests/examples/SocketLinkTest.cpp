// How the example's link ends, while both ends have something to send.
#include <SocketLink.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <selvane/InvSelvaneCard.h>

#include <optional>
#include <thread>

namespace {

using Card = Inventory::SelvaneCardBase;
using Sockets = std::array<int, 2>;

// The names alone, `bus0` to `bus1499`, come to 9390 bytes, more than twice the window that
// `tcpPair` asks for.
constexpr std::uint32_t kBuses = 1500;

/// A link, and a card of that name that it has attached.
struct End {
  End(int socket, char const* name, std::uint32_t buses)
      : link(std::in_place, socket, dir, SocketLink::Connection::Options()) {
    auto const card = Kel::makePtr<Card>(name);
    for (std::uint32_t bus = 0; bus < buses; ++bus) card->smbusIs("bus" + std::to_string(bus));
    link->connection().attach(card);
  }

  // Gives 0 both for a card that has not arrived and for one without buses.
  std::uint32_t busesOf(char const* name) const {
    auto const replica = dir->entity<Card>(name);
    return replica ? replica->smbus().size() : 0;
  }

  // Declared before `link`, whose construction uses it. As `link` is optional, a test can end it
  // and still look at the replicas in `dir`.
  Kel::Ptr<Kel::Dir> dir = Kel::makePtr<Kel::Dir>("dir");
  std::optional<SocketLink> link;
};

// Wrap the call itself, so that nothing can change `errno` before it is read.
int checked(int result) {
  if (result < 0) throw std::system_error(errno, std::generic_category());
  return result;
}

// The second reads through a narrow window, so that most of what the first sends waits at its end.
Sockets tcpPair() {
  // The port stays 0, so the system picks a free one, and `getsockname` below puts it into
  // `address` for `connect`.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  auto* const name = reinterpret_cast<sockaddr*>(&address);
  socklen_t size = sizeof address;
  int const window = 4096;

  int const listener = checked(socket(AF_INET, SOCK_STREAM, 0));
  // Set before `listen`, because the accepted socket inherits its buffer size from the listener.
  checked(setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &window, sizeof window));
  checked(bind(listener, name, size));
  checked(listen(listener, 1));
  checked(getsockname(listener, name, &size));
  int const first = checked(socket(AF_INET, SOCK_STREAM, 0));
  // The handshake completes against the backlog, so one thread can connect first and accept
  // afterwards.
  checked(connect(first, name, size));
  int const second = checked(accept(listener, nullptr, nullptr));
  close(listener);
  return {first, second};
}

TEST(SocketLink, AppliesAllThatThePeerSentBeforeItReportsThatThePeerHasGone) {
  Sockets sockets{};
  checked(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets.data()));
  End leaving(sockets[0], "leaving", kBuses);
  End staying(sockets[1], "staying", 1);
  leaving.link->drain();
  leaving.link.reset();

  // The peer is already gone here, so what it sent waits in the socket and has to be applied
  // before the exception ends the loop.
  EXPECT_THROW(while (staying.link->exchange()) continue, std::system_error);
  EXPECT_EQ(staying.busesOf("leaving"), kBuses);
}

TEST(SocketLink, ThatIsFinishedLosesNothingInEitherDirectionOverTcp) {
  Kel::VFPtrInterface::enableThreadSafePointers = true;
  Sockets const sockets = tcpPair();
  // `staying` is destroyed before this thread is joined, and `sockets`, which the thread refers
  // to, outlives both.
  std::jthread const other([&] {
    End leaving(sockets[0], "leaving", kBuses);
    EXPECT_NO_THROW(leaving.link->finish());
    EXPECT_EQ(leaving.busesOf("staying"), kBuses);
  });

  End staying(sockets[1], "staying", kBuses);
  EXPECT_NO_THROW({
    while (staying.link->exchange()) continue;
    staying.link->finish();
  });
  EXPECT_EQ(staying.busesOf("leaving"), kBuses);
}

}  // namespace
