// The relays through which state adapters and generic interfaces listen; see Relayed.h.
//
// A relay is a reactor of the interface of `Entity`, which it holds weakly, and passes each
// callback to the member of the same name of its `Reactor`. Each class below adds those of one
// class level.
#pragma once

#include <selvane/types/Relayed.h>
#include <selvane/types/Tables.h>

namespace Inventory {

template <class Entity, class Reactor>
class RootRelay : public Entity::Notifiee {
 public:
  // Each kind of reactor makes the relay of its own level with one of these. Never null.
  static auto KelNboAttrLogSaAdapter_Is(Kel::Ptr<Entity> const& entity,
                                        Kel::Ptr<Reactor> const& reactor) {
    return Kel::makePtr<typename Reactor::KelNboAttrLogSaAdapter_>(entity, reactor);
  }
  static auto GenericIf_Adapter_Is(Kel::Ptr<Entity> const& entity,
                                   Kel::Ptr<Reactor> const& reactor) {
    return Kel::makePtr<typename Reactor::GenericIf_Adapter_>(entity, reactor);
  }

  RootRelay(Kel::Ptr<Entity> const& entity, Kel::Ptr<Reactor> const& reactor)
      : reactor_(reactor.get()) {
    this->isRegisteredNotifieeIs(true);
    RootRelay::notifierIs(entity);
    this->isWeakReferenceIs(true);
  }

  /// The reactor follows, unless the relay is a zombie. It in turn switches all of its relays, and
  /// that comes to an end because each does nothing if it is in that state already.
  void hasNotificationActiveIs(bool active) override {
    if (active == this->hasNotificationActive()) return;
    Entity::Notifiee::hasNotificationActiveIs(active);
    if (reactor_ && !this->kelMarkedForDeletion()) reactor_->hasNotificationActiveIs(active);
  }

  Kel::PtrInterface::NotifieeConst* kelRawReactor() const final { return reactor_; }

  void notifierIs(Kel::Ptr<Kel::PtrInterface const> const& notifier) override {
    this->rawNotifierIs(Kel::entityCast<Entity>(notifier.get()));
  }

  void onNotificationException(Kel::AttributeId id) override {
    if (auto const held = kelReactorAdapter()) held->onNotificationException(id);
  }

  void onZeroReferences() override {
    Kel::Ptr<RootRelay> const self(this);  // The reactor may die of this, and let go of its relays.
    relay(&Reactor::onZeroReferences);
    hasNotificationActiveIs(false);
  }

  void onIsNondestructing() override { relay(&Reactor::onIsNondestructing); }

  /// Null once the reactor is gone.
  Kel::Ptr<Reactor> kelReactorAdapter() const { return reactor_; }
  /// The reactor is not counted, and has to take itself out again before it dies.
  void kelReactorAdapterIs(Kel::Ptr<Reactor> const& reactor) noexcept { reactor_ = reactor.get(); }

 protected:
  /// A reactor that runs code which may let go of it holds itself meanwhile.
  template <class Level>
  void relay(void (Level::*handler)()) const {
    if (reactor_) (reactor_->*handler)();
  }
  template <class Level, class Key>
  void relay(void (Level::*handler)(Key), Kel::Name&& key) const {
    if (reactor_) (reactor_->*handler)(std::move(key));
  }

  /// A collection has changed as a whole. Only a generic interface has a use for that.
  template <Collection Row>
  void relayWhole(Row const& row) const {
    if (reactor_ && std::is_base_of_v<Kel::GenericIf, Reactor>) reactor_->onAttribute(row.id);
  }

 private:
  Reactor* reactor_;
};

template <class Entity, class Reactor>
class CardBaseRelay : public RootRelay<Entity, Reactor> {
  using Attr = SelvaneCardBase::Attr;

 public:
  using RootRelay<Entity, Reactor>::RootRelay;

  void onSmbus(Kel::Name key) override { this->relay(&Reactor::onSmbus, std::move(key)); }
  void onSmbus() override { this->relayWhole(Attr::smbus); }
  void onMdioBus(Kel::Name key) override { this->relay(&Reactor::onMdioBus, std::move(key)); }
  void onMdioBus() override { this->relayWhole(Attr::mdioBus); }
};

template <class Entity, class Reactor>
class SupervisorRelay : public CardBaseRelay<Entity, Reactor> {
 public:
  using CardBaseRelay<Entity, Reactor>::CardBaseRelay;

  void onMinAddr() override { this->relay(&Reactor::onMinAddr); }
  void onMaxAddr() override { this->relay(&Reactor::onMaxAddr); }
};

template <class Entity, class Reactor>
class SlaveCardRelay : public CardBaseRelay<Entity, Reactor> {
  using Attr = SelvaneSlaveCard::Attr;

 public:
  using CardBaseRelay<Entity, Reactor>::CardBaseRelay;

  void onStandbyDomain() override { this->relay(&Reactor::onStandbyDomain); }
  void onDaughterDomain() override { this->relay(&Reactor::onDaughterDomain); }
  void onMainPowerDomain() override { this->relay(&Reactor::onMainPowerDomain); }
  void onPowerController(Kel::Name key) override {
    this->relay(&Reactor::onPowerController, std::move(key));
  }
  void onPowerController() override { this->relayWhole(Attr::powerController); }
  void onPointOfLoad(Kel::Name key) override {
    this->relay(&Reactor::onPointOfLoad, std::move(key));
  }
  void onPointOfLoad() override { this->relayWhole(Attr::pointOfLoad); }
  void onPinPowerGood() override { this->relay(&Reactor::onPinPowerGood); }
  void onPinTempAlert() override { this->relay(&Reactor::onPinTempAlert); }
  void onPinClkReset() override { this->relay(&Reactor::onPinClkReset); }
  void onPinFpgaReset() override { this->relay(&Reactor::onPinFpgaReset); }
  void onPinEcbPrimaryOn() override { this->relay(&Reactor::onPinEcbPrimaryOn); }
  void onPinPort1Upstream() override { this->relay(&Reactor::onPinPort1Upstream); }
  void onPinPcieReset() override { this->relay(&Reactor::onPinPcieReset); }
  void onPinPcieFatalErr() override { this->relay(&Reactor::onPinPcieFatalErr); }
  void onPinFpgaProgram() override { this->relay(&Reactor::onPinFpgaProgram); }
  void onPinEjectorClosed() override { this->relay(&Reactor::onPinEjectorClosed); }
  void onPinDpmAlert() override { this->relay(&Reactor::onPinDpmAlert); }
  void onPinSmbusEnable() override { this->relay(&Reactor::onPinSmbusEnable); }
  void onPinPowerCycle() override { this->relay(&Reactor::onPinPowerCycle); }
  void onZcmPciHotpluggable() override { this->relay(&Reactor::onZcmPciHotpluggable); }
  void onFpgaCrcCriticalPin(Kel::Name key) override {
    this->relay(&Reactor::onFpgaCrcCriticalPin, std::move(key));
  }
  void onFpgaCrcCriticalPin() override { this->relayWhole(Attr::fpgaCrcCriticalPin); }
  void onPciFpga(Kel::Name key) override { this->relay(&Reactor::onPciFpga, std::move(key)); }
  void onPciFpga() override { this->relayWhole(Attr::pciFpga); }
  void onPartialReconfig(Kel::Name key) override {
    this->relay(&Reactor::onPartialReconfig, std::move(key));
  }
  void onPartialReconfig() override { this->relayWhole(Attr::partialReconfig); }
};

template <class Entity, class Reactor>
class LinecardRelay : public SlaveCardRelay<Entity, Reactor> {
 public:
  using SlaveCardRelay<Entity, Reactor>::SlaveCardRelay;

  void onMinAddr() override { this->relay(&Reactor::onMinAddr); }
  void onMaxAddr() override { this->relay(&Reactor::onMaxAddr); }
};

template <class Entity, class Reactor>
class FabriccardRelay : public SlaveCardRelay<Entity, Reactor> {
 public:
  using SlaveCardRelay<Entity, Reactor>::SlaveCardRelay;

  void onEcbFanOnPinId() override { this->relay(&Reactor::onEcbFanOnPinId); }
  void onMaxFanTrayMissingAllowed() override { this->relay(&Reactor::onMaxFanTrayMissingAllowed); }
  void onMaxFanFailuresAllowed() override { this->relay(&Reactor::onMaxFanFailuresAllowed); }
};

}  // namespace Inventory
