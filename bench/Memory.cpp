// What operations allocate, and what entities and connections take.
#include <array>

#include "Support.h"

namespace Bench {
namespace {

// Reports the allocations of one `operation`, once a first has set up whatever it needs.
template <class Operation>
void steadyState(benchmark::State& state, Operation const& operation) {
  // This run is not counted, but it does change the state, so the checks below expect
  // `iterations() + 1` operations.
  operation();
  std::int64_t allocations = 0;
  for (auto _ : state) {
    // Read anew around each operation, so that allocations made by the loop itself stay out of the
    // sum.
    std::int64_t const before = allocationCount();
    operation();
    allocations += allocationCount() - before;
  }
  state.counters["allocations"] = {static_cast<double>(allocations),
                                   benchmark::Counter::kAvgIterations};
}

// A card with eight reactors, and a replica with one.
struct Watched {
  // The order matters: `replicaOf` ends the run unless the replica is synchronised, so the link
  // settles before the last tally can watch it.
  explicit Watched(Connection::Options const& options = {}) : link(options) {
    link.sender.attach(card);
    link.settle();
    for (Tally& tally : tallies) tally.watch(card);
    replicaTally.watch(link.replicaOf(*card));
  }

  // Each call stores a value other than the last, so the reactors are told. The attribute holds
  // one byte: after 255 comes 0, which `Tally::sawAll` allows for.
  void change() const { card->ecbFanOnPinIdIs(card->ecbFanOnPinId() + 1); }

  Kel::Ptr<SelvanePcieFabriccard> card = cardWithBuses(0);
  Link link;
  std::array<Tally, 8> tallies;
  Tally replicaTally;
};

void unchangedValue(benchmark::State& state) {
  Watched const watched;
  // The attribute is 0 already, so the setter finds nothing to change and the tallies must stay at
  // zero calls.
  steadyState(state, [&] { watched.card->ecbFanOnPinIdIs(0); });
  require(watched.tallies[0].sawAll(0), "nobody was told");
}

void writtenAndReceived(benchmark::State& state) {
  Watched watched;
  steadyState(state, [&] {
    watched.change();
    watched.link.handOver();
  });
  require(watched.replicaTally.sawAll(state.iterations() + 1), "the replica saw every change");
}

void deferred(benchmark::State& state) {
  // With a capacity of one byte, the first change already fills the output. Later ones must leave
  // its size as it is, which the check at the end compares.
  Watched watched({.outputCapacity = 1});
  watched.change();
  std::size_t const waiting = watched.link.sender.output().size();
  steadyState(state, [&] { watched.change(); });
  require(watched.link.sender.output().size() == waiting, "every change was deferred");
}

void walk(benchmark::State& state) {
  constexpr std::int64_t kMembers = 100;
  auto const card = cardWithBuses(kMembers);
  std::int64_t seen = 0;
  steadyState(state, [&] {
    for (auto const& bus : card->smbus()) seen += bus ? 1 : 0;
  });
  require(seen == kMembers * (state.iterations() + 1), "every member was seen");
}

// Nothing is handed over during the loop, as with a peer that has stopped reading. The registered
// 1,000,000 iterations equal `kChanges`, so the batch runs once.
void stalledPeer(benchmark::State& state) {
  constexpr std::int64_t kChanges = 1'000'000;
  Watched watched;
  std::int64_t const before = heapBytes();
  while (state.KeepRunningBatch(kChanges)) {
    for (std::int64_t change = 0; change < kChanges; ++change) watched.change();
  }
  state.counters["grown_bytes"] = static_cast<double>(heapBytes() - before);
  state.counters["capacity"] = Connection::Options().outputCapacity;

  // Settling comes after the heap was read, so it does not count as growth. The attribute ends at
  // 1,000,000 % 256 = 64, and the replica must show the same.
  watched.link.settle();
  require(watched.link.replicaOf(*watched.card)->ecbFanOnPinId() == watched.card->ecbFanOnPinId(),
          "the last value arrived");
}

void emptyLinecard(benchmark::State& state) {
  Kel::Name const name = "card";
  steadyState(state,
              [&] { benchmark::DoNotOptimize(Inventory::selvanePcieLinecardFactory(name)); });
  // The size of the object alone, without any blocks that it points to.
  state.counters["bytes"] = sizeof(Inventory::SelvanePcieLinecard);
}

BENCHMARK(unchangedValue)->Name("memory/unchanged_value");
BENCHMARK(writtenAndReceived)->Name("memory/written_and_received");
BENCHMARK(deferred)->Name("memory/deferred");
BENCHMARK(walk)->Name("memory/walk_of_100");
BENCHMARK(stalledPeer)->Name("memory/stalled_peer")->Iterations(1'000'000);
BENCHMARK(emptyLinecard)->Name("memory/empty_linecard");

}  // namespace
}  // namespace Bench
