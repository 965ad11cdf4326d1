/*
 * Gives a card's contents in two matching forms: `membersOf` takes a snapshot as a set, and the
 * MemberReactor callbacks report single changes through `onMember`. Both must spell the container
 * names alike, since Member compares them as text and a set filled from one is searched with
 * members from the other. `referencedFrom` instead follows the references out of the cards to the
 * entities behind them.
 */
#include <simulation/Members.h>

#include <support/Pins.h>

namespace Simulation {

std::set<Member> membersOf(Card const& card) {
  std::set<Member> members;
  auto const add = [&](std::string_view container, auto const& collection) {
    for (auto const& member : collection) {
      // Member keeps the container as a view, so its text must outlive the set, as the string
      // literals passed below do.
      members.insert({card.name().str(), container, member->name().str()});
    }
  };
  auto const addDomain = [&](std::string_view container, auto const& domain) {
    // Leaves out the domain's own name, so replacing a domain yields an equal Member: for a card
    // c1, either one has the path c1/mainPowerDomain/.
    if (domain) members.insert({card.name().str(), container, ""});
  };

  add("smbus", card.smbus());
  add("mdioBus", card.mdioBus());
  // Any other kind of card contributes just the two collections above.
  if (auto const* const slave = dynamic_cast<SlaveCard const*>(&card)) {
    addDomain("standbyDomain", slave->standbyDomain());
    addDomain("daughterDomain", slave->daughterDomain());
    addDomain("mainPowerDomain", slave->mainPowerDomain());
    add("powerController", slave->powerController());
    add("pointOfLoad", slave->pointOfLoad());
    add("fpgaCrcCriticalPin", slave->fpgaCrcCriticalPin());
    add("pciFpga", slave->pciFpga());
    add("partialReconfig", slave->partialReconfig());
  }
  return members;
}

std::vector<Kel::Ptr<Kel::Entity>> referencedFrom(Kel::Dir const& dir) {
  std::vector<Kel::Ptr<Kel::Entity>> targets;
  auto const add = [&](auto const& collection) {
    for (auto const& entry : collection) targets.push_back(entry->value());
  };
  for (auto const& card : entitiesIn<SlaveCard>(dir)) {
    add(card->powerController());
    add(card->pointOfLoad());
    add(card->pciFpga());
    add(card->partialReconfig());
    for (Testing::Pin const& pin : Testing::kPins) targets.push_back((*card.*pin.get)());
    for (auto const& pin : card->fpgaCrcCriticalPin()) targets.push_back(pin->gpioPin());
  }
  // References that are unset came in as null. Duplicates stay, so an entity that two pins refer
  // to is listed twice.
  std::erase(targets, nullptr);
  return targets;
}

void MemberReactor::onSmbus(Kel::Name key) {
  // The notification carries only the key, so the lookup tells the cases apart: a key still found
  // gives true, one that is gone gives false.
  onMember("smbus", key, card()->smbus(key) != nullptr);
}
void MemberReactor::onMdioBus(Kel::Name key) {
  onMember("mdioBus", key, card()->mdioBus(key) != nullptr);
}
void MemberReactor::onStandbyDomain() {
  // A default name stands in for the key. A domain swapped for another is reported as present,
  // just like a new one.
  onMember("standbyDomain", {}, slaveCard()->standbyDomain() != nullptr);
}
void MemberReactor::onDaughterDomain() {
  onMember("daughterDomain", {}, slaveCard()->daughterDomain() != nullptr);
}
void MemberReactor::onMainPowerDomain() {
  onMember("mainPowerDomain", {}, slaveCard()->mainPowerDomain() != nullptr);
}
void MemberReactor::onPowerController(Kel::Name key) {
  onMember("powerController", key, slaveCard()->powerController(key) != nullptr);
}
void MemberReactor::onPointOfLoad(Kel::Name key) {
  onMember("pointOfLoad", key, slaveCard()->pointOfLoad(key) != nullptr);
}
void MemberReactor::onFpgaCrcCriticalPin(Kel::Name key) {
  onMember("fpgaCrcCriticalPin", key, slaveCard()->fpgaCrcCriticalPin(key) != nullptr);
}
void MemberReactor::onPciFpga(Kel::Name key) {
  onMember("pciFpga", key, slaveCard()->pciFpga(key) != nullptr);
}
void MemberReactor::onPartialReconfig(Kel::Name key) {
  onMember("partialReconfig", key, slaveCard()->partialReconfig(key) != nullptr);
}

}  // namespace Simulation
