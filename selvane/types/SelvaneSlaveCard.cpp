/*
 * Changes the state that line cards and fabric cards have in common, through the same kind of
 * helpers as the root card. The power domains are single children, made from a name and a
 * directory. The critical FPGA pins are made here under a key, as the buses are. Power
 * controllers, points of load, FPGAs and partial reconfigurations are objects that the caller
 * already has and passes in as pointers. The other pins and the flag are plain values. Callbacks
 * for collections carry a key; the rest carry nothing, and the reactor reads the card.
 */
#include <selvane/types/SelvaneSlaveCard.h>

#include <selvane/types/Mutators.h>
#include <selvane/types/Tables.h>

namespace Inventory {

SelvaneSlaveCard::SelvaneSlaveCard(Kel::Name name) : SelvaneCardBase(std::move(name)) {}

// When a line or fabric card dies, its own destructor has run first and left nothing to do here.
// The call counts for a class outside the library that derives directly from this one.
SelvaneSlaveCard::~SelvaneSlaveCard() { dismantle(*this); }

Kel::String8 SelvaneSlaveCard::attributeString(Kel::AttributeId id) const {
  return nameOfAttribute(*this, id);
}

// The root class's constructor has already given its tag when this runs, and that of a line or
// fabric card reactor gives its own afterwards.
SelvaneSlaveCard::NotifieeConst::NotifieeConst() noexcept { classTagIs(kClassTag); }

Kel::Ptr<StandbyDomain> SelvaneSlaveCard::newStandbyDomain(Kel::Name name, Kel::Dir* parentDir) {
  return newChild(*this, Attr::standbyDomain, std::move(name), parentDir);
}

// Needs no name, because the card has one place for a standby domain. The result holds the removed
// domain, so the caller can still read it after the card has let go. The daughter and main power
// domains have places of their own and are not touched.
Kel::Ptr<StandbyDomain> SelvaneSlaveCard::standbyDomainDel() {
  return deleteChild(*this, Attr::standbyDomain);
}

Kel::Ptr<StandbyDomain> SelvaneSlaveCard::standbyDomainIs(Kel::Name name, Kel::Dir* parentDir) {
  return findOrCreateChild(*this, Attr::standbyDomain, std::move(name), parentDir);
}

Kel::Ptr<DaughterDomain> SelvaneSlaveCard::newDaughterDomain(Kel::Name name, Kel::Dir* parentDir) {
  return newChild(*this, Attr::daughterDomain, std::move(name), parentDir);
}

Kel::Ptr<DaughterDomain> SelvaneSlaveCard::daughterDomainDel() {
  return deleteChild(*this, Attr::daughterDomain);
}

Kel::Ptr<DaughterDomain> SelvaneSlaveCard::daughterDomainIs(Kel::Name name, Kel::Dir* parentDir) {
  return findOrCreateChild(*this, Attr::daughterDomain, std::move(name), parentDir);
}

Kel::Ptr<MainPowerDomain> SelvaneSlaveCard::newMainPowerDomain(Kel::Name name,
                                                               Kel::Dir* parentDir) {
  return newChild(*this, Attr::mainPowerDomain, std::move(name), parentDir);
}

Kel::Ptr<MainPowerDomain> SelvaneSlaveCard::mainPowerDomainDel() {
  return deleteChild(*this, Attr::mainPowerDomain);
}

Kel::Ptr<MainPowerDomain> SelvaneSlaveCard::mainPowerDomainIs(Kel::Name name, Kel::Dir* parentDir) {
  return findOrCreateChild(*this, Attr::mainPowerDomain, std::move(name), parentDir);
}

// Returns the collection's entry and not the controller, which the caller has already. No key is
// passed in, unlike for a bus; only the removing and notifying methods take one.
Kel::Ptr<SelvaneSlaveCard::KelPowerController> SelvaneSlaveCard::newPowerController(
    Kel::Ptr<PowerController> const& value) {
  return newEntry(*this, Attr::powerController, value);
}

void SelvaneSlaveCard::powerControllerDelAll() { deleteAll(*this, Attr::powerController); }

// What goes is the card's reference. The controller itself lives on for as long as the result or
// some other holder keeps it.
Kel::Ptr<PowerController> SelvaneSlaveCard::powerControllerDel(Kel::Name key) {
  return deleteMember(*this, Attr::powerController, key);
}

Kel::Ptr<PowerController> SelvaneSlaveCard::powerControllerDel(PowerControllerIterator& iterator) {
  return deleteMember(*this, Attr::powerController, iterator);
}

void SelvaneSlaveCard::powerControllerNotify(Kel::Name key) {
  notify(*this, Attr::powerController, key);
}

// Adding a controller that is already in the collection is no change, so it makes no callback.
void SelvaneSlaveCard::powerControllerIs(Kel::Ptr<PowerController> const& value) {
  addReference(*this, Attr::powerController, value);
}

// Points of load are `PowerController` objects too, but their row is a separate one. A controller
// that was added to both collections has to be removed from both, with `powerControllerDel` and
// `pointOfLoadDel`.
Kel::Ptr<SelvaneSlaveCard::KelPointOfLoad> SelvaneSlaveCard::newPointOfLoad(
    Kel::Ptr<PowerController> const& value) {
  return newEntry(*this, Attr::pointOfLoad, value);
}

void SelvaneSlaveCard::pointOfLoadDelAll() { deleteAll(*this, Attr::pointOfLoad); }

Kel::Ptr<PowerController> SelvaneSlaveCard::pointOfLoadDel(Kel::Name key) {
  return deleteMember(*this, Attr::pointOfLoad, key);
}

Kel::Ptr<PowerController> SelvaneSlaveCard::pointOfLoadDel(PointOfLoadIterator& iterator) {
  return deleteMember(*this, Attr::pointOfLoad, iterator);
}

void SelvaneSlaveCard::pointOfLoadNotify(Kel::Name key) { notify(*this, Attr::pointOfLoad, key); }

void SelvaneSlaveCard::pointOfLoadIs(Kel::Ptr<PowerController> const& value) {
  addReference(*this, Attr::pointOfLoad, value);
}

// This and the pin setters below store which pin object serves a purpose, not the level of that
// pin. The callback therefore means that another object has taken the place; whoever wants to
// follow the pin's state has to watch the pin itself.
void SelvaneSlaveCard::pinPowerGoodIs(Kel::Ptr<GpioPin> const& pin) {
  assign(*this, Attr::pinPowerGood, pin);
}

void SelvaneSlaveCard::pinTempAlertIs(Kel::Ptr<GpioPin> const& pin) {
  assign(*this, Attr::pinTempAlert, pin);
}

void SelvaneSlaveCard::pinClkResetIs(Kel::Ptr<GpioPin> const& pin) {
  assign(*this, Attr::pinClkReset, pin);
}

void SelvaneSlaveCard::pinFpgaResetIs(Kel::Ptr<GpioPin> const& pin) {
  assign(*this, Attr::pinFpgaReset, pin);
}

void SelvaneSlaveCard::pinEcbPrimaryOnIs(Kel::Ptr<GpioPin> const& pin) {
  assign(*this, Attr::pinEcbPrimaryOn, pin);
}

void SelvaneSlaveCard::pinPort1UpstreamIs(Kel::Ptr<GpioPin> const& pin) {
  assign(*this, Attr::pinPort1Upstream, pin);
}

void SelvaneSlaveCard::pinPcieResetIs(Kel::Ptr<GpioPin> const& pin) {
  assign(*this, Attr::pinPcieReset, pin);
}

void SelvaneSlaveCard::pinPcieFatalErrIs(Kel::Ptr<GpioPin> const& pin) {
  assign(*this, Attr::pinPcieFatalErr, pin);
}

void SelvaneSlaveCard::pinFpgaProgramIs(Kel::Ptr<GpioPin> const& pin) {
  assign(*this, Attr::pinFpgaProgram, pin);
}

void SelvaneSlaveCard::pinEjectorClosedIs(Kel::Ptr<GpioPin> const& pin) {
  assign(*this, Attr::pinEjectorClosed, pin);
}

void SelvaneSlaveCard::pinDpmAlertIs(Kel::Ptr<GpioPin> const& pin) {
  assign(*this, Attr::pinDpmAlert, pin);
}

void SelvaneSlaveCard::pinSmbusEnableIs(Kel::Ptr<GpioPin> const& pin) {
  assign(*this, Attr::pinSmbusEnable, pin);
}

void SelvaneSlaveCard::pinPowerCycleIs(Kel::Ptr<GpioPin> const& pin) {
  assign(*this, Attr::pinPowerCycle, pin);
}

// Setting true twice in a row makes one callback at most, since the second call finds the value in
// place.
void SelvaneSlaveCard::zcmPciHotpluggableIs(bool value) {
  assign(*this, Attr::zcmPciHotpluggable, value);
}

// A bus is made from its key alone, but this member also needs its pin and the name of its FPGA.
// Removal and notification find it by the key.
Kel::Ptr<FpgaPin> SelvaneSlaveCard::newFpgaCrcCriticalPin(Kel::Name key,
                                                          Kel::Ptr<GpioPin> const& gpioPin,
                                                          Kel::String8 fpgaName) {
  return newMember(*this, Attr::fpgaCrcCriticalPin, std::move(key), gpioPin, fpgaName);
}

void SelvaneSlaveCard::fpgaCrcCriticalPinDelAll() { deleteAll(*this, Attr::fpgaCrcCriticalPin); }

Kel::Ptr<FpgaPin> SelvaneSlaveCard::fpgaCrcCriticalPinDel(Kel::Name key) {
  return deleteMember(*this, Attr::fpgaCrcCriticalPin, key);
}

Kel::Ptr<FpgaPin> SelvaneSlaveCard::fpgaCrcCriticalPinDel(FpgaCrcCriticalPinIterator& iterator) {
  return deleteMember(*this, Attr::fpgaCrcCriticalPin, iterator);
}

void SelvaneSlaveCard::fpgaCrcCriticalPinNotify(Kel::Name key) {
  notify(*this, Attr::fpgaCrcCriticalPin, key);
}

// Takes the same three values as `newFpgaCrcCriticalPin`, because this call too may have to create
// the member.
Kel::Ptr<FpgaPin> SelvaneSlaveCard::fpgaCrcCriticalPinIs(Kel::Name key,
                                                         Kel::Ptr<GpioPin> const& gpioPin,
                                                         Kel::String8 fpgaName) {
  return findOrCreateMember(*this, Attr::fpgaCrcCriticalPin, std::move(key), gpioPin, fpgaName);
}

Kel::Ptr<SelvaneSlaveCard::KelPciFpga> SelvaneSlaveCard::newPciFpga(
    Kel::Ptr<PciFpga> const& value) {
  return newEntry(*this, Attr::pciFpga, value);
}

void SelvaneSlaveCard::pciFpgaDelAll() { deleteAll(*this, Attr::pciFpga); }

Kel::Ptr<PciFpga> SelvaneSlaveCard::pciFpgaDel(Kel::Name key) {
  return deleteMember(*this, Attr::pciFpga, key);
}

Kel::Ptr<PciFpga> SelvaneSlaveCard::pciFpgaDel(PciFpgaIterator& iterator) {
  return deleteMember(*this, Attr::pciFpga, iterator);
}

void SelvaneSlaveCard::pciFpgaNotify(Kel::Name key) { notify(*this, Attr::pciFpga, key); }

void SelvaneSlaveCard::pciFpgaIs(Kel::Ptr<PciFpga> const& value) {
  addReference(*this, Attr::pciFpga, value);
}

Kel::Ptr<SelvaneSlaveCard::KelPartialReconfig> SelvaneSlaveCard::newPartialReconfig(
    Kel::Ptr<XilinxPartialReconfig> const& value) {
  return newEntry(*this, Attr::partialReconfig, value);
}

// Reactors hear of each member by its key and get no call for the collection as a whole: three
// members make three calls of `onPartialReconfig(key)`, and an empty collection makes none.
void SelvaneSlaveCard::partialReconfigDelAll() { deleteAll(*this, Attr::partialReconfig); }

Kel::Ptr<XilinxPartialReconfig> SelvaneSlaveCard::partialReconfigDel(Kel::Name key) {
  return deleteMember(*this, Attr::partialReconfig, key);
}

Kel::Ptr<XilinxPartialReconfig> SelvaneSlaveCard::partialReconfigDel(
    PartialReconfigIterator& iterator) {
  return deleteMember(*this, Attr::partialReconfig, iterator);
}

// Leaves the collection as it is and only makes the callback, which suits a change inside the
// member that the card cannot see.
void SelvaneSlaveCard::partialReconfigNotify(Kel::Name key) {
  notify(*this, Attr::partialReconfig, key);
}

void SelvaneSlaveCard::partialReconfigIs(Kel::Ptr<XilinxPartialReconfig> const& value) {
  addReference(*this, Attr::partialReconfig, value);
}

// Goes through `powerControllerIs` instead of calling the helper, so that both ways in have the
// same effect and the same callbacks. A change to that method applies here as well.
void SelvaneSlaveCard::invPowerControllerIs(Kel::Ptr<PowerController> const& value) {
  powerControllerIs(value);
}

}  // namespace Inventory
