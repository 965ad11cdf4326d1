// The generic interfaces of the six classes. Level.h has their operations; here are the handlers
// that their relays call. One without a key announces its whole collection, and is never deferred.
#pragma once

#include <selvane/generic/Level.h>
#include <selvane/types/Relays.h>
#include <selvane/types/Tables.h>

namespace Inventory {

class SelvaneCardBase::GenericIf_ : public Level<SelvaneCardBase, RelayedGenericIf> {
 public:
  using GenericIf_Adapter_ = CardBaseRelay<SelvaneCardBase, GenericIf_>;

  /// `entity` may be null. `type` is for the constructors of derived classes to give.
  GenericIf_(Kel::Ptr<SelvaneCardBase> const& entity, bool isConst,
             Kel::KelType* type = SelvaneCardBase::_fwkType());

  void onIsNondestructing() { announce(*this, Attr::isNondestructing); }
  void onSmbus(Kel::Name const& key) { announce(*this, Attr::smbus, key); }
  void onSmbus() { onAttribute(Attr::smbus.id); }
  void onMdioBus(Kel::Name const& key) { announce(*this, Attr::mdioBus, key); }
  void onMdioBus() { onAttribute(Attr::mdioBus.id); }
};

class FpgaPin::GenericIf_ : public Level<FpgaPin, RelayedGenericIf> {
 public:
  using GenericIf_Adapter_ = RootRelay<FpgaPin, GenericIf_>;

  GenericIf_(Kel::Ptr<FpgaPin> const& entity, bool isConst,
             Kel::KelType* type = FpgaPin::_fwkType());

  void onIsNondestructing() { announce(*this, Attr::isNondestructing); }
};

class SelvaneSlaveCard::GenericIf_ : public Level<SelvaneSlaveCard, SelvaneCardBase::GenericIf_> {
 public:
  using GenericIf_Adapter_ = SlaveCardRelay<SelvaneSlaveCard, GenericIf_>;

  GenericIf_(Kel::Ptr<SelvaneSlaveCard> const& entity, bool isConst,
             Kel::KelType* type = SelvaneSlaveCard::_fwkType());

  void onStandbyDomain() { announce(*this, Attr::standbyDomain); }
  void onDaughterDomain() { announce(*this, Attr::daughterDomain); }
  void onMainPowerDomain() { announce(*this, Attr::mainPowerDomain); }
  void onPowerController(Kel::Name const& key) { announce(*this, Attr::powerController, key); }
  void onPowerController() { onAttribute(Attr::powerController.id); }
  void onPointOfLoad(Kel::Name const& key) { announce(*this, Attr::pointOfLoad, key); }
  void onPointOfLoad() { onAttribute(Attr::pointOfLoad.id); }
  void onPinPowerGood() { announce(*this, Attr::pinPowerGood); }
  void onPinTempAlert() { announce(*this, Attr::pinTempAlert); }
  void onPinClkReset() { announce(*this, Attr::pinClkReset); }
  void onPinFpgaReset() { announce(*this, Attr::pinFpgaReset); }
  void onPinEcbPrimaryOn() { announce(*this, Attr::pinEcbPrimaryOn); }
  void onPinPort1Upstream() { announce(*this, Attr::pinPort1Upstream); }
  void onPinPcieReset() { announce(*this, Attr::pinPcieReset); }
  void onPinPcieFatalErr() { announce(*this, Attr::pinPcieFatalErr); }
  void onPinFpgaProgram() { announce(*this, Attr::pinFpgaProgram); }
  void onPinEjectorClosed() { announce(*this, Attr::pinEjectorClosed); }
  void onPinDpmAlert() { announce(*this, Attr::pinDpmAlert); }
  void onPinSmbusEnable() { announce(*this, Attr::pinSmbusEnable); }
  void onPinPowerCycle() { announce(*this, Attr::pinPowerCycle); }
  void onZcmPciHotpluggable() { announce(*this, Attr::zcmPciHotpluggable); }
  void onFpgaCrcCriticalPin(Kel::Name const& key) {
    announce(*this, Attr::fpgaCrcCriticalPin, key);
  }
  void onFpgaCrcCriticalPin() { onAttribute(Attr::fpgaCrcCriticalPin.id); }
  void onPciFpga(Kel::Name const& key) { announce(*this, Attr::pciFpga, key); }
  void onPciFpga() { onAttribute(Attr::pciFpga.id); }
  void onPartialReconfig(Kel::Name const& key) { announce(*this, Attr::partialReconfig, key); }
  void onPartialReconfig() { onAttribute(Attr::partialReconfig.id); }
};

class SelvanePcieLinecard::GenericIf_
    : public Level<SelvanePcieLinecard, SelvaneSlaveCard::GenericIf_> {
 public:
  using GenericIf_Adapter_ = LinecardRelay<SelvanePcieLinecard, GenericIf_>;

  GenericIf_(Kel::Ptr<SelvanePcieLinecard> const& entity, bool isConst,
             Kel::KelType* type = SelvanePcieLinecard::_fwkType());

  void onMinAddr() { announce(*this, Attr::minAddr); }
  void onMaxAddr() { announce(*this, Attr::maxAddr); }
};

class SelvanePcieFabriccard::GenericIf_
    : public Level<SelvanePcieFabriccard, SelvaneSlaveCard::GenericIf_> {
 public:
  using GenericIf_Adapter_ = FabriccardRelay<SelvanePcieFabriccard, GenericIf_>;

  GenericIf_(Kel::Ptr<SelvanePcieFabriccard> const& entity, bool isConst,
             Kel::KelType* type = SelvanePcieFabriccard::_fwkType());

  void onEcbFanOnPinId() { announce(*this, Attr::ecbFanOnPinId); }
  void onMaxFanTrayMissingAllowed() { announce(*this, Attr::maxFanTrayMissingAllowed); }
  void onMaxFanFailuresAllowed() { announce(*this, Attr::maxFanFailuresAllowed); }
};

class SelvaneSupervisor::GenericIf_ : public Level<SelvaneSupervisor, SelvaneCardBase::GenericIf_> {
 public:
  using GenericIf_Adapter_ = SupervisorRelay<SelvaneSupervisor, GenericIf_>;

  GenericIf_(Kel::Ptr<SelvaneSupervisor> const& entity, bool isConst,
             Kel::KelType* type = SelvaneSupervisor::_fwkType());

  void onMinAddr() { announce(*this, Attr::minAddr); }
  void onMaxAddr() { announce(*this, Attr::maxAddr); }
};

}  // namespace Inventory
