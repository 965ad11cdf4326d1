// Replication within one process, with the work of both ends.
#include <optional>

#include "Support.h"

namespace Bench {
namespace {

// Change, write, hand over, find among 1,000 cards, apply, tell one reactor.
void replicate(benchmark::State& state) {
  Link link;
  auto const card = attachCards(link.sender, 1000);
  link.settle();
  Tally tally;
  tally.watch(link.replicaOf(*card));

  unsigned char value = 0;
  for (auto _ : state) {
    card->ecbFanOnPinIdIs(++value);
    link.handOver();
  }

  require(tally.sawAll(state.iterations()), "the replica saw every change");
}

// One iteration is one member of a first sync. Making and ending the connection are not timed.
template <std::int64_t Members>
void resync(benchmark::State& state) {
  auto const card = cardWithBuses(Members);
  std::optional<Link> link;

  while (state.KeepRunningBatch(Members)) {
    state.PauseTiming();
    link.emplace();
    settleHeap();
    state.ResumeTiming();
    link->sender.attach(card);
    link->settle();
  }

  auto const replica = link->replicaOf(*card);
  require(replica->smbus().size() == Members, "the replica has every member");
  for (auto const& bus : card->smbus())
    require(replica->smbus(bus->name()) != nullptr, "names match");
}

BENCHMARK(replicate);
BENCHMARK(resync<1000>)->Name("resync/1000");
BENCHMARK(resync<100'000>)->Name("resync/100000");

}  // namespace
}  // namespace Bench
