// Reactors that write down what they hear.
#pragma once

#include <gmock/gmock.h>
#include <selvane/InvSelvaneCard.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Testing {

using Lines = std::vector<std::string>;

// Several reactors can write to one journal, which makes the order of callbacks between them
// visible as the order of lines.
class Journal {
 public:
  void add(std::string line) { lines_.push_back(std::move(line)); }
  /// What has been added since the last call.
  Lines take() { return std::exchange(lines_, {}); }

 private:
  Lines lines_;
};

// Has the signature of `RootRecorder::reaction`, so it can be assigned there to make a callback
// throw.
inline void fail() { throw std::runtime_error("a faulty reactor"); }

/// A callback is written down as the label, the attribute's name and the key if there is one. A
/// reported exception is "threw" and the attribute's number.
template <class Entity>
class RootRecorder : public Entity::Notifiee {
 public:
  // The label "older" gives lines such as "older smbus x", and an empty label adds no leading
  // space. The journal is kept by reference and must outlive the recorder.
  explicit RootRecorder(Journal& journal, std::string const& label = "")
      : journal_(journal), prefix_(label.empty() ? "" : label + " ") {}

  void watch(Kel::Ptr<Kel::Entity const> const& entity) {
    // Setting the notifier does not register the reactor, so the second call is needed before any
    // callback arrives.
    this->notifierIs(entity);
    this->isRegisteredNotifieeIs(true);
  }
  void watchWeakly(Kel::Ptr<Kel::Entity const> const& entity) {
    // Set before the notifier, so that the reactor is already weak when it is given the entity.
    this->isWeakReferenceIs(true);
    watch(entity);
  }

  void onIsNondestructing() override { hear("isNondestructing"); }
  void onZeroReferences() override { hear("zeroReferences"); }
  // Writes to the journal directly instead of through hear(), so a reaction that throws is not run
  // a second time while its own exception is being reported.
  void onNotificationException(Kel::AttributeId id) override {
    journal_.add(prefix_ + "threw " + std::to_string(id));
    // A bare throw passes on the exception being handled. With none in progress it would end the
    // program, so this callback must be called from within a handler.
    if (rethrows) throw;
  }

  /// Runs within each callback.
  std::function<void()> reaction = [] {};
  // While this is false, the exception is only noted in the journal and goes no further from here.
  bool rethrows = false;

 protected:
  void hear(std::string const& attribute) {
    // The line is written before the reaction runs, so a callback whose reaction throws still
    // appears in the journal.
    journal_.add(prefix_ + attribute);
    reaction();
  }
  void hear(std::string const& attribute, Kel::Name const& key) {
    // Joins attribute and key into one text, "smbus" and "x" into "smbus x", and passes it on, so
    // the reaction still runs just once.
    hear(attribute + " " + key.str());
  }

 private:
  Journal& journal_;
  std::string prefix_;
};

template <class Card = Inventory::SelvaneCardBase>
struct CardRecorder : RootRecorder<Card> {
  using RootRecorder<Card>::RootRecorder;

  // The base depends on the template parameter, so hear() is found only through `this->`. The same
  // holds in the templates below.
  void onSmbus(Kel::Name key) override { this->hear("smbus", key); }
  void onMdioBus(Kel::Name key) override { this->hear("mdioBus", key); }
};

// Adds the slave card's callbacks to the two inherited from CardRecorder. Those for keyed
// attributes write the key as well, the others just the attribute's name.
template <class Card = Inventory::SelvaneSlaveCard>
struct SlaveRecorder : CardRecorder<Card> {
  using CardRecorder<Card>::CardRecorder;

  void onStandbyDomain() override { this->hear("standbyDomain"); }
  void onDaughterDomain() override { this->hear("daughterDomain"); }
  void onMainPowerDomain() override { this->hear("mainPowerDomain"); }
  void onPowerController(Kel::Name key) override { this->hear("powerController", key); }
  void onPointOfLoad(Kel::Name key) override { this->hear("pointOfLoad", key); }
  void onPinPowerGood() override { this->hear("pinPowerGood"); }
  void onPinTempAlert() override { this->hear("pinTempAlert"); }
  void onPinClkReset() override { this->hear("pinClkReset"); }
  void onPinFpgaReset() override { this->hear("pinFpgaReset"); }
  void onPinEcbPrimaryOn() override { this->hear("pinEcbPrimaryOn"); }
  void onPinPort1Upstream() override { this->hear("pinPort1Upstream"); }
  void onPinPcieReset() override { this->hear("pinPcieReset"); }
  void onPinPcieFatalErr() override { this->hear("pinPcieFatalErr"); }
  void onPinFpgaProgram() override { this->hear("pinFpgaProgram"); }
  void onPinEjectorClosed() override { this->hear("pinEjectorClosed"); }
  void onPinDpmAlert() override { this->hear("pinDpmAlert"); }
  void onPinSmbusEnable() override { this->hear("pinSmbusEnable"); }
  void onPinPowerCycle() override { this->hear("pinPowerCycle"); }
  void onZcmPciHotpluggable() override { this->hear("zcmPciHotpluggable"); }
  void onFpgaCrcCriticalPin(Kel::Name key) override { this->hear("fpgaCrcCriticalPin", key); }
  void onPciFpga(Kel::Name key) override { this->hear("pciFpga", key); }
  void onPartialReconfig(Kel::Name key) override { this->hear("partialReconfig", key); }
};

// A layer over any recorder whose entity has both address callbacks. It serves the supervisor and
// the linecard, whose recorders otherwise differ. With a base that lacks them, `override` fails to
// compile.
template <class Base>
struct AddressRecorder : Base {
  using Base::Base;

  void onMinAddr() override { this->hear("minAddr"); }
  void onMaxAddr() override { this->hear("maxAddr"); }
};

using FpgaPinRecorder = RootRecorder<Inventory::FpgaPin>;
using SupervisorRecorder = AddressRecorder<CardRecorder<Inventory::SelvaneSupervisor>>;
using LinecardRecorder = AddressRecorder<SlaveRecorder<Inventory::SelvanePcieLinecard>>;

struct FabriccardRecorder : SlaveRecorder<Inventory::SelvanePcieFabriccard> {
  using SlaveRecorder::SlaveRecorder;

  // This base is a concrete class, so hear() needs no `this->` here.
  void onEcbFanOnPinId() override { hear("ecbFanOnPinId"); }
  void onMaxFanTrayMissingAllowed() override { hear("maxFanTrayMissingAllowed"); }
  void onMaxFanFailuresAllowed() override { hear("maxFanFailuresAllowed"); }
};

/// A slave card and a reactor that watches it.
class WatchedCard : public testing::Test {
 protected:
  // All members are constructed by the time this body runs. Each test therefore starts with the
  // recorder first in the card's list and holding a reference to the card.
  WatchedCard() { recorder.watch(card); }

  // Declared before the recorder, which keeps a reference to it: members are destroyed in reverse
  // order, so the journal outlives the recorder.
  Journal journal;
  Kel::Ptr<Inventory::SelvaneSlaveCard> card = Kel::makePtr<Inventory::SelvaneSlaveCard>("card");
  // It has no label, so its lines carry no prefix and stand apart from those of labelled reactors
  // in the same journal.
  SlaveRecorder<> recorder{journal};
};

}  // namespace Testing
