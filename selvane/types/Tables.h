// The attribute tables: every fact about an attribute, once. Attribute.h describes the rows.
//
// A class's own numbers start at 128 * depth + 2, with `Kel::Entity` at depth 1. They are on the
// wire, so a new attribute takes the next free number and goes behind the others. The checks below
// the tables hold each of them to that.
#pragma once

#include <selvane/types/Attribute.h>
#include <selvane/types/FpgaPin.h>
#include <selvane/types/SelvaneCardBase.h>
#include <selvane/types/SelvanePcieFabriccard.h>
#include <selvane/types/SelvanePcieLinecard.h>
#include <selvane/types/SelvaneSlaveCard.h>
#include <selvane/types/SelvaneSupervisor.h>

namespace Inventory {

// clang-format off

struct SelvaneCardBase::Attr {
  using Card = SelvaneCardBase;
  using Base = Kel::Entity;
  // Peers name a type by a string of this form when they announce an entity, and refuse a name
  // that they do not know. Renaming the C++ class is therefore no reason to change it.
  static constexpr std::string_view qualifiedName = "Inventory::SelvaneCardBase";

  // Listed once at the root of the cards. The derived cards leave it out, as they come to it
  // through `Base`; `FpgaPin` has another root and needs its own.
  static constexpr Nondestructing<Card> isNondestructing{};
  // The class is at depth 2, so its numbers start at 128 * 2 + 2 = 258. A record with the negative
  // number, -258, deletes a member.
  static constexpr OwnedCollection<Card, Smbus::Bus> smbus{258, "smbus",
      &Card::smbus_, &Card::smbusIs, &Card::smbusDel, &Card::smbusDel, &Card::smbusNotify,
      &NotifieeConst::onSmbus, &NotifieeConst::smbusPending_};
  static constexpr OwnedCollection<Card, Mdio::Bus> mdioBus{259, "mdioBus",
      &Card::mdioBus_, &Card::mdioBusIs, &Card::mdioBusDel, &Card::mdioBusDel, &Card::mdioBusNotify,
      &NotifieeConst::onMdioBus, &NotifieeConst::mdioBusPending_};

  static constexpr std::tuple all{isNondestructing, kHasAttrLogInterface, smbus, mdioBus};
};

// Also at depth 2, and so it uses 258 and 259 again. That is no clash: a number is looked up for
// the class of the entity that the record addresses, and no entity is both a card and a pin.
struct FpgaPin::Attr {
  using Pin = FpgaPin;
  using Base = Kel::Entity;
  static constexpr std::string_view qualifiedName = "Inventory::FpgaPin";

  static constexpr Nondestructing<Pin> isNondestructing{};
  // Has no setter and no callback, since the value is fixed when the pin is made. It has to come
  // with the announcement of the pin; a later record for 258 is refused as an unknown attribute.
  static constexpr ConstructorArgument<Pin, GpioPin, Kel::Ptr<GpioPin>> gpioPin{258, "gpioPin",
      &Pin::gpioPin_};
  static constexpr ConstructorArgument<Pin, Kel::String8> fpgaName{259, "fpgaName",
      &Pin::fpgaName_};

  // This is the only one of the tables here that also lists `kFwkKey`.
  static constexpr std::tuple all{isNondestructing, kHasAttrLogInterface, gpioPin, fpgaName,
      kFwkKey};
};

// At depth 3 the numbers start at 128 * 3 + 2 = 386 and run to 408. The buses keep 258 and 259
// from `SelvaneCardBase` and are not repeated.
struct SelvaneSlaveCard::Attr {
  using Card = SelvaneSlaveCard;
  using Base = SelvaneCardBase;
  using Pin = Reference<Card, GpioPin>;
  static constexpr std::string_view qualifiedName = "Inventory::SelvaneSlaveCard";

  // With a single member there is no key, so the row takes one `...Del` and no `...Notify` or
  // pending field. A record for -386 deletes the domain.
  static constexpr OwnedSingleton<Card, StandbyDomain> standbyDomain{386, "standbyDomain",
      &Card::standbyDomain_, &Card::standbyDomainIs, &Card::standbyDomainDel,
      &NotifieeConst::onStandbyDomain};
  static constexpr OwnedSingleton<Card, DaughterDomain> daughterDomain{387, "daughterDomain",
      &Card::daughterDomain_, &Card::daughterDomainIs, &Card::daughterDomainDel,
      &NotifieeConst::onDaughterDomain};
  static constexpr OwnedSingleton<Card, MainPowerDomain> mainPowerDomain{388, "mainPowerDomain",
      &Card::mainPowerDomain_, &Card::mainPowerDomainIs, &Card::mainPowerDomainDel,
      &NotifieeConst::onMainPowerDomain};
  // `&Card::powerControllerDel` stands here twice on purpose. The first resolves to one overload
  // and the second to the other, by the parameter types of the row, so their order matters.
  static constexpr ReferenceCollection<Card, KelPowerController> powerController{
      389, "powerController",
      &Card::powerController_, &Card::powerControllerIs, &Card::powerControllerDel,
      &Card::powerControllerDel, &Card::powerControllerNotify, &NotifieeConst::onPowerController,
      &NotifieeConst::powerControllerPending_};
  static constexpr ReferenceCollection<Card, KelPointOfLoad> pointOfLoad{390, "pointOfLoad",
      &Card::pointOfLoad_, &Card::pointOfLoadIs, &Card::pointOfLoadDel, &Card::pointOfLoadDel,
      &Card::pointOfLoadNotify, &NotifieeConst::onPointOfLoad, &NotifieeConst::pointOfLoadPending_};
  // Has neither a field nor a callback, so there is nothing to send, and a record that arrives for
  // 391 is refused. The row still has to stay: it holds its number, without which the pins from
  // 392 on would follow a gap.
  static constexpr WriteOnly<Card, PowerController> invPowerController{391, "invPowerController",
      &Card::invPowerControllerIs};
  // The thirteen pins take 392 to 404. A row for a pin has a setter but no deletion, because a
  // reference to nothing is sent as id 0.
  static constexpr Pin pinPowerGood{392, "pinPowerGood",
      &Card::pinPowerGood_, &Card::pinPowerGoodIs, &NotifieeConst::onPinPowerGood};
  static constexpr Pin pinTempAlert{393, "pinTempAlert",
      &Card::pinTempAlert_, &Card::pinTempAlertIs, &NotifieeConst::onPinTempAlert};
  static constexpr Pin pinClkReset{394, "pinClkReset",
      &Card::pinClkReset_, &Card::pinClkResetIs, &NotifieeConst::onPinClkReset};
  static constexpr Pin pinFpgaReset{395, "pinFpgaReset",
      &Card::pinFpgaReset_, &Card::pinFpgaResetIs, &NotifieeConst::onPinFpgaReset};
  static constexpr Pin pinEcbPrimaryOn{396, "pinEcbPrimaryOn",
      &Card::pinEcbPrimaryOn_, &Card::pinEcbPrimaryOnIs, &NotifieeConst::onPinEcbPrimaryOn};
  static constexpr Pin pinPort1Upstream{397, "pinPort1Upstream",
      &Card::pinPort1Upstream_, &Card::pinPort1UpstreamIs, &NotifieeConst::onPinPort1Upstream};
  static constexpr Pin pinPcieReset{398, "pinPcieReset",
      &Card::pinPcieReset_, &Card::pinPcieResetIs, &NotifieeConst::onPinPcieReset};
  static constexpr Pin pinPcieFatalErr{399, "pinPcieFatalErr",
      &Card::pinPcieFatalErr_, &Card::pinPcieFatalErrIs, &NotifieeConst::onPinPcieFatalErr};
  static constexpr Pin pinFpgaProgram{400, "pinFpgaProgram",
      &Card::pinFpgaProgram_, &Card::pinFpgaProgramIs, &NotifieeConst::onPinFpgaProgram};
  static constexpr Pin pinEjectorClosed{401, "pinEjectorClosed",
      &Card::pinEjectorClosed_, &Card::pinEjectorClosedIs, &NotifieeConst::onPinEjectorClosed};
  static constexpr Pin pinDpmAlert{402, "pinDpmAlert",
      &Card::pinDpmAlert_, &Card::pinDpmAlertIs, &NotifieeConst::onPinDpmAlert};
  static constexpr Pin pinSmbusEnable{403, "pinSmbusEnable",
      &Card::pinSmbusEnable_, &Card::pinSmbusEnableIs, &NotifieeConst::onPinSmbusEnable};
  static constexpr Pin pinPowerCycle{404, "pinPowerCycle",
      &Card::pinPowerCycle_, &Card::pinPowerCycleIs, &NotifieeConst::onPinPowerCycle};
  static constexpr Value<Card, bool> zcmPciHotpluggable{405, "zcmPciHotpluggable",
      &Card::zcmPciHotpluggable_, &Card::zcmPciHotpluggableIs,
      &NotifieeConst::onZcmPciHotpluggable};
  // The card owns these members, so a record for one carries all that is needed to make it: the
  // name, the constructor arguments and the id of the new child. A `ReferenceCollection` record
  // carries just the id of an entity that the connection must already know.
  static constexpr OwnedCollection<Card, FpgaPin> fpgaCrcCriticalPin{406, "fpgaCrcCriticalPin",
      &Card::fpgaCrcCriticalPin_, &Card::fpgaCrcCriticalPinIs, &Card::fpgaCrcCriticalPinDel,
      &Card::fpgaCrcCriticalPinDel, &Card::fpgaCrcCriticalPinNotify,
      &NotifieeConst::onFpgaCrcCriticalPin, &NotifieeConst::fpgaCrcCriticalPinPending_};
  static constexpr ReferenceCollection<Card, KelPciFpga> pciFpga{407, "pciFpga",
      &Card::pciFpga_, &Card::pciFpgaIs, &Card::pciFpgaDel, &Card::pciFpgaDel, &Card::pciFpgaNotify,
      &NotifieeConst::onPciFpga, &NotifieeConst::pciFpgaPending_};
  // Holds the highest number of this class. BadInputTest.cpp takes it from here, so a row added
  // behind this one moves that test along.
  static constexpr ReferenceCollection<Card, KelPartialReconfig> partialReconfig{
      408, "partialReconfig",
      &Card::partialReconfig_, &Card::partialReconfigIs, &Card::partialReconfigDel,
      &Card::partialReconfigDel, &Card::partialReconfigNotify, &NotifieeConst::onPartialReconfig,
      &NotifieeConst::partialReconfigPending_};

  // A new row has to be added here as well as above. One forgotten in the middle leaves a gap,
  // such as 386, 388, and fails the check below. One forgotten at the end leaves no gap, and the
  // check cannot notice it.
  static constexpr std::tuple all{kHasAttrLogInterface, standbyDomain, daughterDomain,
      mainPowerDomain, powerController, pointOfLoad, invPowerController, pinPowerGood, pinTempAlert,
      pinClkReset, pinFpgaReset, pinEcbPrimaryOn, pinPort1Upstream, pinPcieReset, pinPcieFatalErr,
      pinFpgaProgram, pinEjectorClosed, pinDpmAlert, pinSmbusEnable, pinPowerCycle,
      zcmPciHotpluggable, fpgaCrcCriticalPin, pciFpga, partialReconfig};
};

// Depth 4 gives 128 * 4 + 2 = 514, the same start as for the fabric card. Siblings may share
// numbers, since neither inherits the other's rows.
struct SelvanePcieLinecard::Attr {
  using Card = SelvanePcieLinecard;
  using Base = SelvaneSlaveCard;
  static constexpr std::string_view qualifiedName = "Inventory::SelvanePcieLinecard";

  static constexpr Value<Card, Zorvik::EthAddr> minAddr{514, "minAddr",
      &Card::minAddr_, &Card::minAddrIs, &NotifieeConst::onMinAddr};
  static constexpr Value<Card, Zorvik::EthAddr> maxAddr{515, "maxAddr",
      &Card::maxAddr_, &Card::maxAddrIs, &NotifieeConst::onMaxAddr};

  static constexpr std::tuple all{kHasAttrLogInterface, minAddr, maxAddr};
};

struct SelvanePcieFabriccard::Attr {
  using Card = SelvanePcieFabriccard;
  using Base = SelvaneSlaveCard;
  static constexpr std::string_view qualifiedName = "Inventory::SelvanePcieFabriccard";

  // These three limits are single bytes, so their range is 0 to 255. A wider type would change the
  // size of the payload that the peer reads.
  static constexpr Value<Card, unsigned char> ecbFanOnPinId{514, "ecbFanOnPinId",
      &Card::ecbFanOnPinId_, &Card::ecbFanOnPinIdIs, &NotifieeConst::onEcbFanOnPinId};
  static constexpr Value<Card, unsigned char> maxFanTrayMissingAllowed{
      515, "maxFanTrayMissingAllowed",
      &Card::maxFanTrayMissingAllowed_, &Card::maxFanTrayMissingAllowedIs,
      &NotifieeConst::onMaxFanTrayMissingAllowed};
  static constexpr Value<Card, unsigned char> maxFanFailuresAllowed{516, "maxFanFailuresAllowed",
      &Card::maxFanFailuresAllowed_, &Card::maxFanFailuresAllowedIs,
      &NotifieeConst::onMaxFanFailuresAllowed};

  static constexpr std::tuple all{kHasAttrLogInterface, ecbFanOnPinId, maxFanTrayMissingAllowed,
      maxFanFailuresAllowed};
};

// Directly below `SelvaneCardBase`, hence depth 3 and the same 386 as the slave card's
// `standbyDomain`. A record for -386 sent to a supervisor is refused, because here the number
// belongs to a plain value.
struct SelvaneSupervisor::Attr {
  using Card = SelvaneSupervisor;
  using Base = SelvaneCardBase;
  static constexpr std::string_view qualifiedName = "Inventory::SelvaneSupervisor";

  // The line card has a `minAddr` too, but as 514. The number goes by the class's depth, not by
  // the attribute's name.
  static constexpr Value<Card, Zorvik::EthAddr> minAddr{386, "minAddr",
      &Card::minAddr_, &Card::minAddrIs, &NotifieeConst::onMinAddr};
  static constexpr Value<Card, Zorvik::EthAddr> maxAddr{387, "maxAddr",
      &Card::maxAddr_, &Card::maxAddrIs, &NotifieeConst::onMaxAddr};

  static constexpr std::tuple all{kHasAttrLogInterface, minAddr, maxAddr};
};

// clang-format on

// A row that repeats a number, or that is out of its place in `all`, fails here.
static_assert(isNumberedInOrder<SelvaneCardBase>(),
              "SelvaneCardBase's rows in `all` are not numbered 258, 259, ... in order");
static_assert(isNumberedInOrder<FpgaPin>(),
              "FpgaPin's rows in `all` are not numbered 258, 259, ... in order");
// Swapping `daughterDomain` and `mainPowerDomain` in `all`, for example, would give 386, 388, 387
// and stop the build. The numbers also have to stay below 514, where the subclasses begin.
static_assert(isNumberedInOrder<SelvaneSlaveCard>(),
              "SelvaneSlaveCard's rows in `all` are not numbered 386, 387, ... in order");
static_assert(isNumberedInOrder<SelvanePcieLinecard>(),
              "SelvanePcieLinecard's rows in `all` are not numbered 514, 515, ... in order");
static_assert(isNumberedInOrder<SelvanePcieFabriccard>(),
              "SelvanePcieFabriccard's rows in `all` are not numbered 514, 515, ... in order");
static_assert(isNumberedInOrder<SelvaneSupervisor>(),
              "SelvaneSupervisor's rows in `all` are not numbered 386, 387, ... in order");

/// Visits the classes in the order of their registration, in which each follows its base.
template <class Visit>
constexpr void forEachType(Visit const& visit) {
  // `std::type_identity` is an empty object that carries the type alone, so the visitor can name
  // each class without constructing an entity.
  visit(std::type_identity<SelvaneCardBase>());
  visit(std::type_identity<FpgaPin>());
  // Has to stay ahead of the two PCIe cards, whose base it is. A class that is added has to go
  // behind its own base in the same way.
  visit(std::type_identity<SelvaneSlaveCard>());
  visit(std::type_identity<SelvanePcieLinecard>());
  visit(std::type_identity<SelvanePcieFabriccard>());
  visit(std::type_identity<SelvaneSupervisor>());
}

}  // namespace Inventory
