// Searches random histories for a replica that goes wrong. History.h has the picture.
//
//     SELVANE_SEED=1000000 SELVANE_HISTORIES=50000 simulation_test   a longer search
//     SELVANE_SEED=1234 SELVANE_HISTORIES=1 simulation_test          one history, with its steps
#include <selvane/types/Tables.h>
#include <simulation/History.h>
#include <support/Allocations.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <type_traits>

// Null without a sanitizer.
extern "C" [[gnu::weak]] void __sanitizer_set_death_callback(void (*callback)());

namespace Simulation {
namespace {

std::uint64_t setting(char const* name, std::uint64_t fallback) {
  char const* const text = std::getenv(name);
  return text ? std::stoull(text) : fallback;
}

/// Within its scope a crash tells which history it ended.
class CrashNotice {
 public:
  explicit CrashNotice(std::uint64_t seed) {
    [[maybe_unused]] static bool const installed = install();
    size_ =
        std::snprintf(text_, sizeof text_, "Repeat it with SELVANE_SEED=%llu SELVANE_HISTORIES=1\n",
                      static_cast<unsigned long long>(seed));
  }
  ~CrashNotice() { size_ = 0; }

  char const* text() const { return text_; }

 private:
  static bool install() {
    if (__sanitizer_set_death_callback) {
      __sanitizer_set_death_callback(print);
    } else {
      std::signal(SIGSEGV, onSignal);
    }
    std::signal(SIGABRT, onSignal);
    return true;
  }
  static void print() { [[maybe_unused]] auto const written = write(STDERR_FILENO, text_, size_); }
  static void onSignal(int signal) {
    print();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }

  static inline char text_[96];
  static inline std::size_t size_ = 0;
};

std::string failureOf(std::uint64_t seed, std::ostream* log) {
  std::size_t const before = Testing::allocations().live;
  std::string const failure = runHistory(seed, log);
  if (!failure.empty() || Testing::allocations().live == before) return failure;

  // What the runtime makes on first use stays, but only a leak grows again.
  std::size_t const warm = Testing::allocations().live;
  runHistory(seed, nullptr);
  std::size_t const left = Testing::allocations().live - warm;
  return left == 0 ? "" : std::to_string(left) + " allocations are left when all is dropped";
}

TEST(Simulation, ReplicasStayRightInEveryHistory) {
  std::uint64_t const first = setting("SELVANE_SEED", 1);
  std::uint64_t const count = setting("SELVANE_HISTORIES", 300);
  for (std::uint64_t seed = first; seed - first < count; ++seed) {
    CrashNotice const notice(seed);
    std::string const failure = failureOf(seed, count == 1 ? &std::cout : nullptr);
    if (failure.empty()) continue;
    if (count > 1) runHistory(seed, &std::cout);
    FAIL() << "History " << seed - first + 1 << ": " << failure << "\n" << notice.text();
  }
}

// Entity ids and addresses differ from one run to the next.
TEST(Simulation, ASeedRepeatsItsHistoryExactly) {
  auto const stepsOf = [](std::uint64_t seed) {
    std::ostringstream log;
    runHistory(seed, &log);
    return log.str();
  };
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    EXPECT_TRUE(stepsOf(seed) == stepsOf(seed)) << "seed " << seed;
  }
}

// The workload lists its changes by hand, and notes each as "cardN attribute ...". A card's class
// is noted as "cardN is a new Class".
TEST(Simulation, TheHistoriesChangeEveryAttributeOfEachClassOfCard) {
  std::set<std::string> changed;  // as "SelvaneSlaveCard smbus"
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    std::stringstream log;
    runHistory(seed, &log);
    std::map<std::string, std::string> classOf;
    for (std::string line; std::getline(log, line);) {
      std::istringstream words(line);
      std::string card, attribute, article, adjective, type;
      words >> card >> attribute >> article >> adjective >> type;
      if (!card.starts_with("card")) continue;
      if (attribute == "is" && article == "a" && adjective == "new") classOf[card] = type;
      changed.insert(classOf[card] + " " + attribute);
    }
  }

  Inventory::forEachType([&]<class Entity>(std::type_identity<Entity>) {
    if constexpr (std::is_base_of_v<Inventory::SelvaneCardBase, Entity>) {
      std::string_view const type =
          Entity::Attr::qualifiedName.substr(Entity::Attr::qualifiedName.rfind(':') + 1);
      Inventory::forEachRow<Entity>([&]<class Row>(Row const& row) {
        if constexpr (Inventory::Logged<Row>) {
          EXPECT_TRUE(changed.contains(std::string(type) + " " + std::string(row.name)))
              << "tests/simulation/Workload.cpp never changes " << row.id << " " << row.name
              << " of " << Row::Owner::Attr::qualifiedName << " in a card of " << type;
        }
      });
    }
  });
}

}  // namespace
}  // namespace Simulation
