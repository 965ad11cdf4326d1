// How the cost of one member, or of one attached card, grows with their number. Each step runs once
// at each size, and reports its time and the change of the heap for one of them.
#include <malloc.h>

#include <optional>

#include "Support.h"

namespace Bench {
namespace {

// `KeepRunningBatch` gets the whole iteration count, so `step` runs once and the library divides
// its time by that count: 3 ms at size 1000 is reported as 3 us.
template <class Step>
void measure(benchmark::State& state, Step const& step) {
  malloc_trim(0);  // Or the first step to free a block pays for the run before.
  std::int64_t const before = heapBytes();
  while (state.KeepRunningBatch(state.max_iterations)) step();
  // The difference is signed, as a step that frees more than it takes leaves a negative number of
  // bytes for each member.
  state.counters["bytes"] = {static_cast<double>(heapBytes() - before),
                             benchmark::Counter::kAvgIterations};
}

void fill(benchmark::State& state) {
  Kel::Ptr<SelvanePcieFabriccard> card;
  // The card is declared outside the step, so it is still alive when the heap is read again.
  measure(state, [&] { card = cardWithBuses(state.max_iterations); });
  require(card->smbus().size() == state.max_iterations, "every member was made");
}

void firstSync(benchmark::State& state) {
  auto const card = cardWithBuses(state.max_iterations);
  Link link;
  measure(state, [&] {
    link.sender.attach(card);
    link.settle();
  });
  require(link.replicaOf(*card)->smbus().size() == state.max_iterations, "every member arrived");
}

void sweepHalf(benchmark::State& state) {
  auto const card = cardWithBuses(state.max_iterations);
  Link link({.writerDecides = true, .forcedDeferral = true});
  link.sender.attach(card);
  link.settle();
  // Deletes the even indices before the clock starts, so only carrying the deletions over is
  // timed. At size 1000, indices 0, 2 and so on up to 998 go, and 500 members stay.
  for (std::int64_t index = 0; index < state.max_iterations; index += 2)
    card->smbusDel(memberName(index));
  measure(state, [&] { link.settle(); });
  require(link.replicaOf(*card)->smbus().size() == state.max_iterations / 2, "half were swept");
}

void oneBuffer(benchmark::State& state) {
  auto const card = cardWithBuses(state.max_iterations);
  // Room for 1 GiB lets a single flush write the whole card, which the receiver then takes in one
  // call.
  Link link({.outputCapacity = std::size_t{1} << 30});
  link.sender.attach(card);
  link.sender.flush();
  measure(state, [&] { link.receiver.receive(link.sender.output()); });
  require(link.replicaOf(*card)->smbus().size() == state.max_iterations, "every member arrived");
}

// The card, its replica and the connection between them.
void destroy(benchmark::State& state) {
  std::optional<Link> link(std::in_place);
  // The card is a temporary, so after this line only the link keeps it alive, and the reset
  // destroys it too.
  link->sender.attach(cardWithBuses(state.max_iterations));
  link->settle();
  // Held across the reset, so that it can still be asked for its parent afterwards.
  auto const member = link->replicas->entity<SelvanePcieFabriccard>("card")->smbus(memberName(0));
  measure(state, [&] { link.reset(); });
  require(!member->parent(), "the replica is gone");
}

void attachMany(benchmark::State& state) {
  Link link;
  measure(state, [&] {
    attachCards(link.sender, state.max_iterations);
    link.settle();
  });
  require(link.replicas->entries().size() == state.max_iterations, "every card arrived");
}

void destroyMany(benchmark::State& state) {
  std::optional<Link> link(std::in_place);
  // This reference keeps the middle card alive through the reset. A count of 1 afterwards means
  // that no other reference is left.
  auto const card = attachCards(link->sender, state.max_iterations);
  link->settle();
  measure(state, [&] { link.reset(); });
  require(card->referenceCount() == 1, "the connection has let go");
}

[[maybe_unused]] bool const registered = [] {
  std::pair<char const*, void (*)(benchmark::State&)> const steps[] = {
      {"growth/fill", fill},
      {"growth/first_sync", firstSync},
      {"growth/sweep_half", sweepHalf},
      {"growth/one_buffer", oneBuffer},
      {"growth/destroy", destroy},
      {"growth/attach_cards", attachMany},
      {"growth/destroy_cards", destroyMany}};
  for (auto const& [name, step] : steps) {
    // Gives four sizes, 1000 to 1,000,000. `Iterations(size)` fixes the count that the steps read
    // back as `max_iterations`.
    for (std::int64_t size = 1000; size <= 1'000'000; size *= 10) {
      benchmark::RegisterBenchmark(name, step)->Iterations(size);
    }
  }
  return true;
}();

}  // namespace
}  // namespace Bench
