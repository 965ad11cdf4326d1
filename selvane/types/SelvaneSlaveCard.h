/*
 * Holds the state of one card (its power domains, power controllers, regulators, pins, FPGAs and
 * reconfiguration regions) and reports changes to it. The readers are inline and hand out pointers
 * or constant maps; changes go through the `...Is`, `...Del` and `new...` members. `Attr`, which
 * Tables.h defines, ties each field to its number, its mutators and its callback. A listener
 * derives from `NotifieeConst` or `Notifiee` and overrides the callbacks that it needs. A new
 * attribute therefore touches the field, the mutators, the callback and the table together.
 */
#pragma once

#include <selvane/types/FpgaPin.h>
#include <selvane/types/SelvaneCardBase.h>

namespace Inventory {

/// The generic slave card, and the base of the two PCIe cards. `SelvaneCardBase` describes the
/// pattern that its members follow.
class KEL_EXPORT SelvaneSlaveCard : public SelvaneCardBase {
 public:
  class NotifieeConst;
  class Notifiee;
  class KelNboAttrLogSa;
  class KEL_HIDDEN GenericIf_;
  class KEL_HIDDEN _Type;
  // Being nested in the card, it may take the address of private fields such as
  // `&Card::standbyDomain_`, which its rows in Tables.h do.
  struct KEL_HIDDEN Attr;

  // The map holds entries, not controllers, and `targetOf` gets from an entry to its controller.
  // Thus the card can list a controller that it does not own.
  struct KelPowerController final : ReferenceEntry<PowerController> {
    using ReferenceEntry::ReferenceEntry;
  };
  using PowerControllerIteratorConst = ReferenceIteratorConst<KelPowerController>;
  using PowerControllerIterator = ReferenceIterator<KelPowerController>;
  using KelPowerControllerIterator = ElementIterator<KelPowerController>;

  // The target is a `PowerController` again, but the entry type is distinct from
  // `KelPowerController`. An entry of one collection can therefore not be passed where the other's
  // is expected.
  struct KelPointOfLoad final : ReferenceEntry<PowerController> {
    using ReferenceEntry::ReferenceEntry;
  };
  using PointOfLoadIteratorConst = ReferenceIteratorConst<KelPointOfLoad>;
  using PointOfLoadIterator = ReferenceIterator<KelPointOfLoad>;
  using KelPointOfLoadIterator = ElementIterator<KelPointOfLoad>;

  using FpgaCrcCriticalPinIteratorConst = ElementIteratorConst<FpgaPin>;
  using FpgaCrcCriticalPinIterator = ElementIterator<FpgaPin>;

  struct KelPciFpga final : ReferenceEntry<PciFpga> {
    using ReferenceEntry::ReferenceEntry;
  };
  using PciFpgaIteratorConst = ReferenceIteratorConst<KelPciFpga>;
  using PciFpgaIterator = ReferenceIterator<KelPciFpga>;
  using KelPciFpgaIterator = ElementIterator<KelPciFpga>;

  struct KelPartialReconfig final : ReferenceEntry<XilinxPartialReconfig> {
    using ReferenceEntry::ReferenceEntry;
  };
  using PartialReconfigIteratorConst = ReferenceIteratorConst<KelPartialReconfig>;
  using PartialReconfigIterator = ReferenceIterator<KelPartialReconfig>;
  using KelPartialReconfigIterator = ElementIterator<KelPartialReconfig>;

  explicit SelvaneSlaveCard(Kel::Name name);

  // The virtual form answers for the class of the object itself, even through a pointer to a base.
  // The static form needs no object. A subclass has to override this one, or its cards would
  // report this class.
  Kel::KelType* fwkType() const override { return _fwkType(); }
  static Kel::KelType* _fwkType();
  ~SelvaneSlaveCard() override;
  Kel::String8 attributeString(Kel::AttributeId id) const override;
  Kel::Ptr<Kel::Entity::KelNboAttrLogSa> kelNboAttrLogSaIs(
      Kel::Kel_BitSet flags, unsigned syncMode, Kel::Ptr<Kel::NboAttrLog::Out> const& out,
      Kel::PtrInterface* msgChannel) override;

  // The three power domains, which the card owns. `standbyDomainIs` keeps the current one if it has
  // that name and that directory, which may be null, and otherwise replaces it. `newStandbyDomain`
  // makes one whose parent is the card, but does not store it and tells nobody.

  Kel::Ptr<StandbyDomain> standbyDomain() const { return standbyDomain_; }
  // Not virtual, unlike the `...Is` and `...Del` members, so a subclass that has to see every new
  // domain cannot do it by overriding this.
  Kel::Ptr<StandbyDomain> newStandbyDomain(Kel::Name name, Kel::Dir* parentDir);
  virtual Kel::Ptr<StandbyDomain> standbyDomainDel();
  // The row in `Attr` holds a pointer to this member. A call through such a pointer is still a
  // virtual call, so an override in a subclass also gets the changes that are made by way of the
  // table.
  virtual Kel::Ptr<StandbyDomain> standbyDomainIs(Kel::Name name, Kel::Dir* parentDir);

  Kel::Ptr<DaughterDomain> daughterDomain() const { return daughterDomain_; }
  Kel::Ptr<DaughterDomain> newDaughterDomain(Kel::Name name, Kel::Dir* parentDir);
  virtual Kel::Ptr<DaughterDomain> daughterDomainDel();
  virtual Kel::Ptr<DaughterDomain> daughterDomainIs(Kel::Name name, Kel::Dir* parentDir);

  Kel::Ptr<MainPowerDomain> mainPowerDomain() const { return mainPowerDomain_; }
  Kel::Ptr<MainPowerDomain> newMainPowerDomain(Kel::Name name, Kel::Dir* parentDir);
  virtual Kel::Ptr<MainPowerDomain> mainPowerDomainDel();
  virtual Kel::Ptr<MainPowerDomain> mainPowerDomainIs(Kel::Name name, Kel::Dir* parentDir);

  // The power controllers that the card refers to, each under its own name. `powerControllerIs`
  // adds one, in the place of any other of that name. `newPowerController` adds one and tells
  // nobody; it throws `Kel::NameInUseException` if the name is taken. Both throw
  // `Kel::RangeException` for null.

  Kel::HashMap<KelPowerController> const& powerController() const { return powerController_; }
  // Finds the entry and returns its target. The overload without a key returns the whole map, and
  // `kelPowerController` returns the entry itself.
  Kel::Ptr<PowerController> powerController(Kel::Name const& key) const {
    return targetOf(powerController_.find(key));
  }
  Kel::Ptr<KelPowerController> kelPowerController(Kel::Name const& key) const {
    return powerController_.find(key);
  }
  // Not const, so that the iterator is given both the map and the card as mutable objects. A
  // caller that has only a constant card walks the constant map instead.
  PowerControllerIterator powerControllerIterator() { return {powerController_, *this}; }
  KelPowerControllerIterator kelPowerControllerIterator() { return {powerController_, *this}; }
  Kel::Ptr<KelPowerController> newPowerController(Kel::Ptr<PowerController> const& value);
  void powerControllerDelAll();
  // The row in `Attr` names `powerControllerDel` twice and lets the parameter types choose between
  // this overload and the next. A change to either signature has to be matched there.
  virtual Kel::Ptr<PowerController> powerControllerDel(Kel::Name key);
  // The iterator comes by mutable reference, so the call works on the caller's own iterator and
  // not on a copy of it.
  virtual Kel::Ptr<PowerController> powerControllerDel(PowerControllerIterator& iterator);
  virtual void powerControllerNotify(Kel::Name key);
  virtual void powerControllerIs(Kel::Ptr<PowerController> const& value);

  // The point-of-load regulators, likewise.

  Kel::HashMap<KelPointOfLoad> const& pointOfLoad() const { return pointOfLoad_; }
  Kel::Ptr<PowerController> pointOfLoad(Kel::Name const& key) const {
    return targetOf(pointOfLoad_.find(key));
  }
  Kel::Ptr<KelPointOfLoad> kelPointOfLoad(Kel::Name const& key) const {
    return pointOfLoad_.find(key);
  }
  PointOfLoadIterator pointOfLoadIterator() { return {pointOfLoad_, *this}; }
  KelPointOfLoadIterator kelPointOfLoadIterator() { return {pointOfLoad_, *this}; }
  // Takes the same argument type as `newPowerController`; what differs is the entry that is made
  // for it and the map that it goes into.
  Kel::Ptr<KelPointOfLoad> newPointOfLoad(Kel::Ptr<PowerController> const& value);
  void pointOfLoadDelAll();
  virtual Kel::Ptr<PowerController> pointOfLoadDel(Kel::Name key);
  virtual Kel::Ptr<PowerController> pointOfLoadDel(PointOfLoadIterator& iterator);
  virtual void pointOfLoadNotify(Kel::Name key);
  virtual void pointOfLoadIs(Kel::Ptr<PowerController> const& value);

  // The pins that the card refers to. Null clears one. Another object is a change, whatever its
  // name.

  Kel::Ptr<GpioPin> pinPowerGood() const { return pinPowerGood_; }
  // There is no `...Del` member for a pin, because null already says that there is none. The wire
  // follows the same rule: a record that deletes attribute 392 is refused as an unknown attribute.
  virtual void pinPowerGoodIs(Kel::Ptr<GpioPin> const& pin);
  Kel::Ptr<GpioPin> pinTempAlert() const { return pinTempAlert_; }
  virtual void pinTempAlertIs(Kel::Ptr<GpioPin> const& pin);
  Kel::Ptr<GpioPin> pinClkReset() const { return pinClkReset_; }
  virtual void pinClkResetIs(Kel::Ptr<GpioPin> const& pin);
  Kel::Ptr<GpioPin> pinFpgaReset() const { return pinFpgaReset_; }
  virtual void pinFpgaResetIs(Kel::Ptr<GpioPin> const& pin);
  Kel::Ptr<GpioPin> pinEcbPrimaryOn() const { return pinEcbPrimaryOn_; }
  virtual void pinEcbPrimaryOnIs(Kel::Ptr<GpioPin> const& pin);
  Kel::Ptr<GpioPin> pinPort1Upstream() const { return pinPort1Upstream_; }
  virtual void pinPort1UpstreamIs(Kel::Ptr<GpioPin> const& pin);
  Kel::Ptr<GpioPin> pinPcieReset() const { return pinPcieReset_; }
  virtual void pinPcieResetIs(Kel::Ptr<GpioPin> const& pin);
  Kel::Ptr<GpioPin> pinPcieFatalErr() const { return pinPcieFatalErr_; }
  virtual void pinPcieFatalErrIs(Kel::Ptr<GpioPin> const& pin);
  Kel::Ptr<GpioPin> pinFpgaProgram() const { return pinFpgaProgram_; }
  virtual void pinFpgaProgramIs(Kel::Ptr<GpioPin> const& pin);
  Kel::Ptr<GpioPin> pinEjectorClosed() const { return pinEjectorClosed_; }
  virtual void pinEjectorClosedIs(Kel::Ptr<GpioPin> const& pin);
  Kel::Ptr<GpioPin> pinDpmAlert() const { return pinDpmAlert_; }
  virtual void pinDpmAlertIs(Kel::Ptr<GpioPin> const& pin);
  Kel::Ptr<GpioPin> pinSmbusEnable() const { return pinSmbusEnable_; }
  virtual void pinSmbusEnableIs(Kel::Ptr<GpioPin> const& pin);
  Kel::Ptr<GpioPin> pinPowerCycle() const { return pinPowerCycle_; }
  virtual void pinPowerCycleIs(Kel::Ptr<GpioPin> const& pin);

  bool zcmPciHotpluggable() const { return zcmPciHotpluggable_; }
  // A flag has no empty state, so it has no deletion either: a record for -405 is refused.
  virtual void zcmPciHotpluggableIs(bool value);

  // The CRC-critical FPGA pins, which the card owns as it does its buses. `fpgaCrcCriticalPinIs`
  // throws `Kel::NameInUseException` if the member of that name has another `gpioPin`, which may be
  // null, or another `fpgaName`.

  Kel::HashMap<FpgaPin> const& fpgaCrcCriticalPin() const { return fpgaCrcCriticalPin_; }
  Kel::Ptr<FpgaPin> fpgaCrcCriticalPin(Kel::Name const& key) const {
    return fpgaCrcCriticalPin_.find(key);
  }
  FpgaCrcCriticalPinIterator fpgaCrcCriticalPinIterator() { return {fpgaCrcCriticalPin_, *this}; }
  // The GPIO pin and the FPGA name come with the key because an `FpgaPin` takes them when it is
  // constructed. `FpgaPin::Attr` lists them as constructor arguments, which have no setter and no
  // callback.
  Kel::Ptr<FpgaPin> newFpgaCrcCriticalPin(Kel::Name key, Kel::Ptr<GpioPin> const& gpioPin,
                                          Kel::String8 fpgaName);
  void fpgaCrcCriticalPinDelAll();
  virtual Kel::Ptr<FpgaPin> fpgaCrcCriticalPinDel(Kel::Name key);
  virtual Kel::Ptr<FpgaPin> fpgaCrcCriticalPinDel(FpgaCrcCriticalPinIterator& iterator);
  virtual void fpgaCrcCriticalPinNotify(Kel::Name key);
  // With a member made by `fpgaCrcCriticalPinIs("pin", nullptr, "f0")`, a second call that passes
  // "f1" throws and does not rename the FPGA. To change either argument, delete the member first
  // and then add it again.
  virtual Kel::Ptr<FpgaPin> fpgaCrcCriticalPinIs(Kel::Name key, Kel::Ptr<GpioPin> const& gpioPin,
                                                 Kel::String8 fpgaName);

  // The PCI FPGAs, which the card refers to as it does to its power controllers.

  Kel::HashMap<KelPciFpga> const& pciFpga() const { return pciFpga_; }
  Kel::Ptr<PciFpga> pciFpga(Kel::Name const& key) const { return targetOf(pciFpga_.find(key)); }
  Kel::Ptr<KelPciFpga> kelPciFpga(Kel::Name const& key) const { return pciFpga_.find(key); }
  PciFpgaIterator pciFpgaIterator() { return {pciFpga_, *this}; }
  KelPciFpgaIterator kelPciFpgaIterator() { return {pciFpga_, *this}; }
  Kel::Ptr<KelPciFpga> newPciFpga(Kel::Ptr<PciFpga> const& value);
  void pciFpgaDelAll();
  virtual Kel::Ptr<PciFpga> pciFpgaDel(Kel::Name key);
  virtual Kel::Ptr<PciFpga> pciFpgaDel(PciFpgaIterator& iterator);
  virtual void pciFpgaNotify(Kel::Name key);
  // The collection is keyed by the name of the object that is passed, so there is no key
  // parameter, and null has no name to be filed under. A record that carries id 0 here ends in the
  // `Kel::RangeException`.
  virtual void pciFpgaIs(Kel::Ptr<PciFpga> const& value);

  // The partial-reconfiguration regions, likewise.

  Kel::HashMap<KelPartialReconfig> const& partialReconfig() const { return partialReconfig_; }
  Kel::Ptr<XilinxPartialReconfig> partialReconfig(Kel::Name const& key) const {
    return targetOf(partialReconfig_.find(key));
  }
  Kel::Ptr<KelPartialReconfig> kelPartialReconfig(Kel::Name const& key) const {
    return partialReconfig_.find(key);
  }
  PartialReconfigIterator partialReconfigIterator() { return {partialReconfig_, *this}; }
  KelPartialReconfigIterator kelPartialReconfigIterator() { return {partialReconfig_, *this}; }
  Kel::Ptr<KelPartialReconfig> newPartialReconfig(Kel::Ptr<XilinxPartialReconfig> const& value);
  void partialReconfigDelAll();
  virtual Kel::Ptr<XilinxPartialReconfig> partialReconfigDel(Kel::Name key);
  virtual Kel::Ptr<XilinxPartialReconfig> partialReconfigDel(PartialReconfigIterator& iterator);
  virtual void partialReconfigNotify(Kel::Name key);
  // Only a `XilinxPartialReconfig` fits. A record that refers to a `PciFpga` by a known id is
  // refused for its type and does not reach the map.
  virtual void partialReconfigIs(Kel::Ptr<XilinxPartialReconfig> const& value);

  /// Write-only: another name for `powerControllerIs`.
  virtual void invPowerControllerIs(Kel::Ptr<PowerController> const& value);

 private:
  // Each field from here on has a row in `Attr`, in the same order. `invPowerController` is the
  // one row without a field, since it only forwards to `powerControllerIs`.
  Kel::Ptr<StandbyDomain> standbyDomain_;
  Kel::Ptr<DaughterDomain> daughterDomain_;
  Kel::Ptr<MainPowerDomain> mainPowerDomain_;
  Kel::HashMap<KelPowerController> powerController_;
  Kel::HashMap<KelPointOfLoad> pointOfLoad_;
  Kel::Ptr<GpioPin> pinPowerGood_;
  Kel::Ptr<GpioPin> pinTempAlert_;
  Kel::Ptr<GpioPin> pinClkReset_;
  Kel::Ptr<GpioPin> pinFpgaReset_;
  Kel::Ptr<GpioPin> pinEcbPrimaryOn_;
  Kel::Ptr<GpioPin> pinPort1Upstream_;
  Kel::Ptr<GpioPin> pinPcieReset_;
  Kel::Ptr<GpioPin> pinPcieFatalErr_;
  Kel::Ptr<GpioPin> pinFpgaProgram_;
  Kel::Ptr<GpioPin> pinEjectorClosed_;
  Kel::Ptr<GpioPin> pinDpmAlert_;
  Kel::Ptr<GpioPin> pinSmbusEnable_;
  Kel::Ptr<GpioPin> pinPowerCycle_;
  // The initialiser is needed, as a plain `bool` would otherwise start out indeterminate. It also
  // makes the first `zcmPciHotpluggableIs(true)` a real change.
  bool zcmPciHotpluggable_ = false;
  Kel::HashMap<FpgaPin> fpgaCrcCriticalPin_;
  Kel::HashMap<KelPciFpga> pciFpga_;
  Kel::HashMap<KelPartialReconfig> partialReconfig_;
};

// Listens to a card without being able to change it, since `notifier()` gives a pointer to a
// constant card. The callbacks have empty bodies, so a subclass overrides just those that it cares
// about.
class KEL_EXPORT SelvaneSlaveCard::NotifieeConst : public SelvaneCardBase::NotifieeConst {
 public:
  // One bit per class: 2 here and 4 for the supervisor's listeners. A new class needs a bit that
  // is still free within the eight of `std::uint8_t`.
  static constexpr std::uint8_t kClassTag = 1 << 1;

  NotifieeConst() noexcept;

  /// Null if there is none, or if it is a card of another class.
  Kel::Ptr<SelvaneSlaveCard const> notifier() const {
    return Kel::entityCast<SelvaneSlaveCard>(rawNotifier());
  }

  // Carries no argument: the card has at most one such domain, and the listener reads the new
  // state from `notifier()`.
  virtual void onStandbyDomain() {}
  virtual void onDaughterDomain() {}
  virtual void onMainPowerDomain() {}
  // The key tells which member changed. A subclass that declares only one of the two
  // `onPowerController` overloads hides the other from callers that use the subclass's type,
  // though virtual calls through this class still reach both.
  virtual void onPowerController(Kel::Name /*key*/) {}
  virtual void onPowerControllerkelImmediate() {}
  virtual void onPowerController() {}
  virtual void onPointOfLoad(Kel::Name /*key*/) {}
  virtual void onPointOfLoadkelImmediate() {}
  virtual void onPointOfLoad() {}
  virtual void onPinPowerGood() {}
  virtual void onPinTempAlert() {}
  virtual void onPinClkReset() {}
  virtual void onPinFpgaReset() {}
  virtual void onPinEcbPrimaryOn() {}
  virtual void onPinPort1Upstream() {}
  virtual void onPinPcieReset() {}
  virtual void onPinPcieFatalErr() {}
  virtual void onPinFpgaProgram() {}
  virtual void onPinEjectorClosed() {}
  virtual void onPinDpmAlert() {}
  virtual void onPinSmbusEnable() {}
  virtual void onPinPowerCycle() {}
  virtual void onZcmPciHotpluggable() {}
  virtual void onFpgaCrcCriticalPin(Kel::Name /*key*/) {}
  virtual void onFpgaCrcCriticalPinkelImmediate() {}
  virtual void onFpgaCrcCriticalPin() {}
  virtual void onPciFpga(Kel::Name /*key*/) {}
  virtual void onPciFpgakelImmediate() {}
  virtual void onPciFpga() {}
  virtual void onPartialReconfig(Kel::Name /*key*/) {}
  virtual void onPartialReconfigkelImmediate() {}
  virtual void onPartialReconfig() {}

 protected:
  // The rows take the address of the protected `...Pending_` fields below. Being nested in the
  // same card does not give `Attr` that access, so without this line Tables.h would not compile.
  friend struct SelvaneSlaveCard::Attr;

  // One for each collection, paired in its row with the callback that takes a key. The domains,
  // the pins and the flag need none, since their callbacks have no key.
  PendingKey powerControllerPending_;
  PendingKey pointOfLoadPending_;
  PendingKey fpgaCrcCriticalPinPending_;
  PendingKey pciFpgaPending_;
  PendingKey partialReconfigPending_;
};

class KEL_EXPORT SelvaneSlaveCard::Notifiee : public SelvaneSlaveCard::NotifieeConst {
 public:
  // Hides the base's `notifier()` and does not override it, as neither is virtual. The static type
  // of the listener thus decides whether the caller gets a card that it may change.
  Kel::Ptr<SelvaneSlaveCard> notifier() const {
    return Kel::entityCast<SelvaneSlaveCard>(rawNotifier());
  }
};

}  // namespace Inventory
