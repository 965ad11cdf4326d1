// Change a value: compare, store, tell every reactor.
#include <array>

#include "Support.h"

namespace Bench {
namespace {

template <std::size_t Reactors>
void notify(benchmark::State& state) {
  auto const card = Inventory::selvanePcieFabriccardFactory("card");
  std::array<Tally, Reactors> tallies;
  for (Tally& tally : tallies) tally.watch(card);

  unsigned char value = 0;
  // The byte wraps from 255 to 0, yet differs from the one before at each step, so no write is
  // skipped as unchanged. After 300 changes a tally holds 32640 + 990 = 33630.
  for (auto _ : state) card->ecbFanOnPinIdIs(++value);

  for (Tally const& tally : tallies) require(tally.sawAll(state.iterations()), "all were told");
}

BENCHMARK(notify<1>)->Name("notify1");
BENCHMARK(notify<8>)->Name("notify8");

}  // namespace
}  // namespace Bench
