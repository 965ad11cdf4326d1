// One view of all that a card contains: the members of its collections, and its power domains.
#pragma once

#include <selvane/InvSelvaneCard.h>

#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace Simulation {

using Card = Inventory::SelvaneCardBase;
using SlaveCard = Inventory::SelvaneSlaveCard;

/// Means the same at every node.
struct Member {
  std::string card;
  std::string_view container;
  /// Empty for a power domain.
  std::string key;

  std::string path() const { return card + "/" + std::string(container) + "/" + key; }
  friend bool operator<(Member const& a, Member const& b) {
    return std::tie(a.card, a.container, a.key) < std::tie(b.card, b.container, b.key);
  }
};

std::set<Member> membersOf(Card const& card);
/// The entities that the cards of a directory refer to, be it through their FPGA pins.
std::vector<Kel::Ptr<Kel::Entity>> referencedFrom(Kel::Dir const& dir);

/// The entities of that class in a directory, in an order that depends on their names alone.
template <class T = Kel::Entity>
std::vector<Kel::Ptr<T>> entitiesIn(Kel::Dir const& dir) {
  std::vector<Kel::Ptr<T>> entities;
  for (auto const& entry : dir.entries()) {
    if (auto entity = Kel::dynamicPtrCast<T>(entry->ptr())) entities.push_back(entity);
  }
  return entities;
}

/// Hears of every member through one callback.
class MemberReactor : public SlaveCard::Notifiee {
 protected:
  /// `present` says whether the card has such a member now.
  virtual void onMember(std::string_view container, Kel::Name const& key, bool present) = 0;

  /// Null once the card is gone.
  Card* card() const { return static_cast<Card*>(rawNotifier()); }
  SlaveCard* slaveCard() const { return static_cast<SlaveCard*>(rawNotifier()); }

 private:
  void onSmbus(Kel::Name key) override;
  void onMdioBus(Kel::Name key) override;
  void onStandbyDomain() override;
  void onDaughterDomain() override;
  void onMainPowerDomain() override;
  void onPowerController(Kel::Name key) override;
  void onPointOfLoad(Kel::Name key) override;
  void onFpgaCrcCriticalPin(Kel::Name key) override;
  void onPciFpga(Kel::Name key) override;
  void onPartialReconfig(Kel::Name key) override;
};

}  // namespace Simulation
