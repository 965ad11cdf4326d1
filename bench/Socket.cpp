// Sustained replication to another process over a Unix stream socket. The wall clock runs from the
// first change until the replica confirms the last.
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "Support.h"

namespace Bench {
namespace {

constexpr std::int64_t kCards = 1000;
constexpr std::size_t kBatchSize = Connection::Options().outputCapacity;
constexpr unsigned kTimeoutSeconds = 60;

// The socket may take only part of the bytes, so only what it took is consumed before the next
// try. It blocks while the socket is full. `MSG_NOSIGNAL` makes a lost peer an error that
// `require` reports, not a signal that ends the process.
void sendOutput(Connection& link, int socket) {
  while (!link.output().empty()) {
    ssize_t const sent = send(socket, link.output().data(), link.output().size(), MSG_NOSIGNAL);
    require(sent > 0, "the socket takes the bytes");
    link.consume(static_cast<std::size_t>(sent));
  }
}

void confirm(int socket) { require(write(socket, "", 1) == 1, "the confirmation is sent"); }

// The value of the byte does not matter, only that it comes. If the replica has exited, the read
// returns 0 and the run ends here.
void awaitConfirmation(int socket) {
  char byte = 0;
  require(read(socket, &byte, 1) == 1, "the replica confirms");
}

[[noreturn]] void runReplica(int socket, std::int64_t changes) {
  // Ends this process by signal if it is still running after 60 seconds.
  alarm(kTimeoutSeconds);
  auto const dir = Kel::makePtr<Kel::Dir>("replicas");
  Connection link(dir);
  std::vector<std::byte> buffer(kBatchSize);
  auto const receive = [&] {
    ssize_t const count = read(socket, buffer.data(), buffer.size());
    if (count > 0) link.receive({buffer.data(), static_cast<std::size_t>(count)});
    return count > 0;
  };
  auto const synchronised = [&] {
    std::int64_t count = 0;
    for (auto const& entry : dir->entries()) count += entry->synchronised() ? 1 : 0;
    return count;
  };

  while (synchronised() < kCards) require(receive(), "the cards arrive");
  Tally tally;
  // Index 500 is the card that `attachCards` returns to the source. The tally must watch it before
  // the confirmation, as the source starts its changes on that byte.
  tally.watch(dir->entity<SelvanePcieFabriccard>(memberName(kCards / 2)));
  confirm(socket);

  // Runs until the source shuts down its sending side and the read returns 0.
  while (receive()) {
  }
  require(tally.sawAll(changes), "the replica saw every change");
  confirm(socket);
  // Skips exit handlers and the flushing of output buffers that were copied from the parent by
  // `fork`.
  _exit(EXIT_SUCCESS);
}

void overSocket(benchmark::State& state) {
  std::int64_t const changes = state.max_iterations;
  std::array<int, 2> sockets{};
  require(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets.data()) == 0, "the socket pair opens");
  auto const [sourceEnd, replicaEnd] = sockets;
  pid_t const child = fork();
  require(child >= 0, "the replica starts");
  // Each process drops the other's end. If the replica kept a copy of the source's end, it could
  // not see the stream finish.
  close(child == 0 ? sourceEnd : replicaEnd);
  if (child == 0) runReplica(replicaEnd, changes);

  Connection link(Kel::makePtr<Kel::Dir>("source"));
  auto const card = attachCards(link, kCards);
  while (!link.idle()) {
    link.flush();
    sendOutput(link, sourceEnd);
  }
  awaitConfirmation(sourceEnd);

  while (state.KeepRunningBatch(changes)) {
    for (std::int64_t change = 1; change <= changes; ++change) {
      card->ecbFanOnPinIdIs(static_cast<unsigned char>(change));
      // Sent as soon as the output reaches its capacity, because changes made to a full output are
      // deferred and merge, and the replica has to count each one.
      if (link.output().size() >= kBatchSize) sendOutput(link, sourceEnd);
    }
    sendOutput(link, sourceEnd);
    // Closes only the sending direction, so the confirmation can still come back.
    shutdown(sourceEnd, SHUT_WR);
    awaitConfirmation(sourceEnd);
  }

  close(sourceEnd);
  waitpid(child, nullptr, 0);
}

BENCHMARK(overSocket)->Name("socket")->Iterations(20'000'000)->UseRealTime();

}  // namespace
}  // namespace Bench
