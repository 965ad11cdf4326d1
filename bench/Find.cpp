// Look a member up by name, visiting the names in shuffled order.
#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "Support.h"

namespace Bench {
namespace {

// The names are the caller's own strings, and do not share their characters with the members'.
// A `Kel::Name` carries its hash. From a `std::string` one is made for each lookup. Without
// `flatten`, whether the accessor is inlined would depend on how many variants this file has.
template <std::int64_t Members, class Name = Kel::Name>
[[gnu::flatten]] void find(benchmark::State& state) {
  auto const card = cardWithBuses(Members);
  std::vector<std::int64_t> order(Members);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(1));
  std::vector<std::pair<Name, Inventory::Smbus::Bus*>> queries;
  for (std::int64_t const index : order) {
    queries.emplace_back(memberName(index), card->smbus(memberName(index)).get());
    require(queries.back().second != nullptr, "the member exists");
  }

  std::int64_t hits = 0;
  while (state.KeepRunningBatch(Members)) {
    for (auto const& [name, bus] : queries) hits += card->smbus(name) == bus ? 1 : 0;
  }

  require(hits == state.iterations(), "every lookup found the right member");
}

BENCHMARK(find<1000>)->Name("find/1000");
BENCHMARK(find<100'000>)->Name("find/100000");
BENCHMARK(find<1000, std::string>)->Name("find_string/1000");
BENCHMARK(find<100'000, std::string>)->Name("find_string/100000");

}  // namespace
}  // namespace Bench
