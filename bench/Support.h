// What the benchmarks share. They use the library as a user's program does.
#pragma once

#include <benchmark/benchmark.h>
#include <selvane/InvSelvaneCard.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Bench {

using Inventory::SelvanePcieFabriccard;
using Kel::NboAttrLog::Connection;

/// Ends the run with a failure unless the work that was measured really happened.
inline void require(bool condition, char const* what) {
  if (condition) return;
  std::fprintf(stderr, "benchmark check failed: %s\n", what);
  std::_Exit(EXIT_FAILURE);
}

/// Counts the changes of a fabric card's `ecbFanOnPinId`, which must count up from 1, and reads
/// each new value.
class Tally final : public SelvanePcieFabriccard::Notifiee {
 public:
  void watch(Kel::Ptr<SelvanePcieFabriccard> const& card) {
    card_ = card.get();
    notifierIs(card);
    isRegisteredNotifieeIs(true);
  }

  void onEcbFanOnPinId() override {
    ++count_;
    sum_ += card_->ecbFanOnPinId();
  }

  bool sawAll(std::int64_t changes) const {
    std::int64_t const rest = changes % 256;
    return count_ == changes && sum_ == changes / 256 * (255 * 256 / 2) + rest * (rest + 1) / 2;
  }

 private:
  SelvanePcieFabriccard const* card_ = nullptr;
  std::int64_t count_ = 0;
  std::int64_t sum_ = 0;
};

inline std::string memberName(std::int64_t index) {
  return "bus" + std::to_string(100'000 + index);
}

inline Kel::Ptr<SelvanePcieFabriccard> cardWithBuses(std::int64_t count) {
  auto card = Inventory::selvanePcieFabriccardFactory("card");
  for (std::int64_t index = 0; index < count; ++index) card->smbusIs(memberName(index));
  return card;
}

/// Attaches `count` new cards, and returns the one in the middle.
inline Kel::Ptr<SelvanePcieFabriccard> attachCards(Connection& link, std::int64_t count) {
  Kel::Ptr<SelvanePcieFabriccard> middle;
  for (std::int64_t index = 0; index < count; ++index) {
    auto const card = Inventory::selvanePcieFabriccardFactory(memberName(index));
    link.attach(card);
    if (index == count / 2) middle = card;
  }
  return middle;
}

/// Both ends of a connection in one process.
struct Link {
  explicit Link(Connection::Options const& options = {})
      : sender(Kel::makePtr<Kel::Dir>("source"), options) {}

  void handOver() {
    auto const bytes = sender.output();
    receiver.receive(bytes);
    sender.consume(bytes.size());
  }

  void settle() {
    while (!sender.idle()) {
      sender.flush();
      handOver();
    }
  }

  Kel::Ptr<SelvanePcieFabriccard> replicaOf(Kel::Entity const& card) const {
    auto const entry = replicas->entry(card.name());
    require(entry && entry->synchronised(), "the replica is synchronised");
    return replicas->entity<SelvanePcieFabriccard>(card.name());
  }

  Kel::Ptr<Kel::Dir> replicas = Kel::makePtr<Kel::Dir>("replicas");
  Connection sender;
  Connection receiver{replicas};
};

/// The calls of `operator new` so far.
std::int64_t allocationCount();
/// The bytes that the allocator has handed out and not got back, with its own overhead.
std::int64_t heapBytes();
/// Has the allocator do now the work that it put off when memory was freed.
void settleHeap();

}  // namespace Bench
