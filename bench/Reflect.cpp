// Access by name. Get and set go through an attribute number that was looked up before, and box the
// value each time.
#include <vector>

#include "Support.h"

namespace Bench {
namespace {

using Op = Kel::GenericIf::AttributeOp;

struct Reflected {
  Kel::Ptr<SelvanePcieFabriccard> card = Inventory::selvanePcieFabriccardFactory("card");
  Kel::Ptr<Kel::GenericIf> generic = Kel::KelType::genericIf(card.get(), false);
  Kel::AttributeId id = generic->attributeId("ecbFanOnPinId");
};

void reflectGet(benchmark::State& state) {
  constexpr unsigned char kValue = 7;
  auto const [card, generic, id] = Reflected();
  card->ecbFanOnPinIdIs(kValue);

  std::int64_t sum = 0;
  for (auto _ : state) {
    sum += Kel::valueOf<unsigned char>(*generic->attributeOp({id, Op::Get}, nullptr, nullptr));
  }

  require(sum == kValue * state.iterations(), "every read returned the value");
}

void reflectSet(benchmark::State& state) {
  auto const [card, generic, id] = Reflected();

  unsigned char value = 0;
  std::int64_t stored = 0;
  for (auto _ : state) {
    generic->attributeOp({id, Op::Set}, nullptr, Kel::genericValue(++value));
    stored += card->ecbFanOnPinId() == value ? 1 : 0;
  }

  require(stored == state.iterations(), "every write was stored");
}

// The names are the caller's own strings, and do not share their characters with the type's.
// A `Kel::String8` carries its hash. From a `std::string` one is made for each lookup.
template <class Name>
void reflectLookup(benchmark::State& state) {
  Reflected const reflected;
  std::vector<std::pair<Name, Kel::AttributeId>> names;
  for (auto const& attr : reflected.card->fwkType()->attributeQ()) {
    names.emplace_back(attr->name().view(), attr->id());
  }

  std::int64_t found = 0;
  while (state.KeepRunningBatch(std::ssize(names))) {
    for (auto const& [name, id] : names)
      found += reflected.generic->attributeId(name) == id ? 1 : 0;
  }

  require(found == state.iterations(), "every name was found");
}

BENCHMARK(reflectGet)->Name("reflect_get");
BENCHMARK(reflectSet)->Name("reflect_set");
BENCHMARK(reflectLookup<Kel::String8>)->Name("reflect_lookup");
BENCHMARK(reflectLookup<std::string>)->Name("reflect_lookup_string");

}  // namespace
}  // namespace Bench
