/*
 * Turns a card into a set of text lines and compares two cards by comparing their sets. `factsOf`
 * starts with what every card has, then casts to each derived class and adds the lines of that
 * class. `difference` looks for missing lines both ways, so a changed value gives two lines, one
 * with each prefix.
 */
#include <support/Difference.h>

#include <support/Pins.h>

namespace Testing {
namespace {

using namespace Inventory;

template <class T>
std::string nameOf(Kel::Ptr<T> const& entity) {
  // The quotes keep an entity named null, `'null'`, apart from a null pointer.
  return entity ? std::string("'").append(entity->name().str()).append("'") : "null";
}

std::string text(Zorvik::EthAddr const& address) {
  std::string result;
  // Each octet brings its own leading space, so the result follows an attribute's name directly:
  // "minAddr 0 0 0 0 0 1".
  for (std::uint8_t const octet : address.octets()) result += ' ' + std::to_string(octet);
  return result;
}

template <class Collection>
void addMembers(Facts& facts, std::string const& attribute, Collection const& collection) {
  // The set drops order and repeats: two members with the same name leave one line.
  for (auto const& member : collection) facts.insert(attribute + ' ' + nameOf(member));
}

void addSlaveCard(Facts& facts, SelvaneSlaveCard const& card) {
  facts.insert("standbyDomain " + nameOf(card.standbyDomain()));
  facts.insert("daughterDomain " + nameOf(card.daughterDomain()));
  facts.insert("mainPowerDomain " + nameOf(card.mainPowerDomain()));
  addMembers(facts, "powerController", card.powerController());
  addMembers(facts, "pointOfLoad", card.pointOfLoad());
  addMembers(facts, "pciFpga", card.pciFpga());
  addMembers(facts, "partialReconfig", card.partialReconfig());
  for (Pin const& pin : kPins)
    facts.insert(std::string(pin.name) + " " + nameOf((card.*pin.get)()));
  facts.insert("zcmPciHotpluggable " + std::to_string(card.zcmPciHotpluggable()));
  for (auto const& pin : card.fpgaCrcCriticalPin()) {
    facts.insert("fpgaCrcCriticalPin " + nameOf(pin) + " " + nameOf(pin->gpioPin()) + " " +
                 pin->fpgaName().str() + (pin->isNondestructing() ? " nondestructing" : ""));
  }
}

}  // namespace

Facts factsOf(SelvaneCardBase const& card) {
  Facts facts{"type " + card.fwkType()->name().str(), "name " + card.name().str(),
              "isNondestructing " + std::to_string(card.isNondestructing())};
  addMembers(facts, "smbus", card.smbus());
  addMembers(facts, "mdioBus", card.mdioBus());
  // These casts are not alternatives: a card that passes several gets the lines of each.
  if (auto const* slave = dynamic_cast<SelvaneSlaveCard const*>(&card)) addSlaveCard(facts, *slave);
  if (auto const* supervisor = dynamic_cast<SelvaneSupervisor const*>(&card)) {
    facts.insert(
        {"minAddr" + text(supervisor->minAddr()), "maxAddr" + text(supervisor->maxAddr())});
  }
  if (auto const* line = dynamic_cast<SelvanePcieLinecard const*>(&card)) {
    facts.insert({"minAddr" + text(line->minAddr()), "maxAddr" + text(line->maxAddr())});
  }
  if (auto const* fabric = dynamic_cast<SelvanePcieFabriccard const*>(&card)) {
    facts.insert({"ecbFanOnPinId " + std::to_string(fabric->ecbFanOnPinId()),
                  "maxFanTrayMissingAllowed " + std::to_string(fabric->maxFanTrayMissingAllowed()),
                  "maxFanFailuresAllowed " + std::to_string(fabric->maxFanFailuresAllowed())});
  }
  return facts;
}

namespace {

// With `maxFanFailuresAllowed` 1 in `a` and 2 in `b`, the two calls give "< maxFanFailuresAllowed
// 1" and "> maxFanFailuresAllowed 2".
std::string onlyIn(Facts const& these, Facts const& others, char const* prefix) {
  std::string lines;
  for (std::string const& fact : these) {
    if (!others.contains(fact)) lines += prefix + fact + "\n";
  }
  return lines;
}

}  // namespace

std::string difference(SelvaneCardBase const& a, SelvaneCardBase const& b) {
  Facts const first = factsOf(a);
  Facts const second = factsOf(b);
  return onlyIn(first, second, "< ") + onlyIn(second, first, "> ");
}

}  // namespace Testing
