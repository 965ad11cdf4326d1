#include <gtest/gtest.h>
#include <kel/core/HashMap.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <unordered_map>

namespace Kel {
namespace {

struct Item : HashMapMember {
  explicit Item(Name name) : HashMapMember(std::move(name)) {}
};

using Map = HashMap<Item>;

struct WalkOrder {
  bool operator()(Name const& a, Name const& b) const {
    return std::pair(rhash(a), a.view()) < std::pair(rhash(b), b.view());
  }
};

// Pairs of names with equal hashes, among which the name decides, and the empty name.
std::vector<Name> awkwardNames() {
  std::vector<Name> names{Name()};
  std::unordered_map<std::uint32_t, Name> seen;
  for (int i = 0; names.size() < 5; ++i) {
    Name const name(std::to_string(i));
    auto const [earlier, isNew] = seen.emplace(rhash(name), name);
    if (!isNew) names.insert(names.end(), {earlier->second, name});
  }
  return names;
}

TEST(HashMap, AgreesWithASortedSetWhileItGrowsAndEmptiesUnderAnIterator) {
  std::vector<Name> names = awkwardNames();
  std::mt19937 random(1);
  Map map;
  std::set<Name, WalkOrder> model;
  Map::IteratorConst walker(map);
  auto const expectAt = [&](Map::IteratorConst const& actual, auto expected) {
    ASSERT_EQ(static_cast<bool>(actual), expected != model.end());
    ASSERT_EQ(actual.key(), actual ? *expected : Name());
    ASSERT_EQ(actual.hasBookmark(), actual && !expected->empty());
  };

  for (std::size_t const range : {5, 300, 20}) {
    while (names.size() < range) names.emplace_back("item" + std::to_string(names.size()));
    for (int step = 0; step < 4000 && !HasFailure(); ++step) {
      Name const& name = names[random() % range];
      std::uint32_t const version = map.version();
      bool changed = false;
      if (random() % 3 != 0) {
        changed = model.insert(name).second;
        if (changed) {
          map.newMember(*makePtr<Item>(name));
        } else {
          EXPECT_THROW(map.newMember(*makePtr<Item>(name)), NameInUseException);
        }
      } else if (Item const* const found = map.find(name)) {
        EXPECT_FALSE(map.deleteMemberG(Item(name))) << "a namesake is not the member";
        EXPECT_EQ(map.deleteMemberG(*found), found);
        changed = model.erase(name) == 1;
      }
      EXPECT_EQ(map.version() - version, changed ? 1U : 0U);
      EXPECT_EQ(map.size(), model.size());
      EXPECT_EQ(map.find(name) != nullptr, model.contains(name));
      expectAt(Map::IteratorConst(map, name), model.lower_bound(name));

      auto const next = walker ? model.upper_bound(walker.key()) : model.begin();
      walker ? walker.advance() : walker.reset();
      expectAt(walker, next);
    }

    std::vector<Name> walked;
    for (auto const& item : map) walked.push_back(map.deleteMemberG(*item)->name());
    EXPECT_EQ(walked, std::vector(model.begin(), model.end()));
    model.clear();
  }
}

TEST(HashMap, AnIteratorAtTheEndStaysThere) {
  Map map;
  Map::IteratorConst iterator(map);
  map.newMember(*makePtr<Item>("late"));
  iterator.advance();
  EXPECT_FALSE(iterator);
}

TEST(HashMap, NamesThatDifferInTheirLastCharactersSpreadOverTheBuckets) {
  std::array<int, 256> buckets{};
  for (int i = 0; i < 1024; ++i) ++buckets[rhash(Name("bus" + std::to_string(i))) >> 24];
  EXPECT_LE(*std::max_element(buckets.begin(), buckets.end()), 16) << "the mean is 4";
}

}  // namespace
}  // namespace Kel
