// What a state adapter and a generic interface share: they listen through relays.
#pragma once

#include <kel/entity/Notifiee.h>

#include <array>
#include <cstddef>

namespace Inventory {

// The relays, which the library defines in a header that it does not install.
template <class Entity, class Reactor>
class RootRelay;
template <class Entity, class Reactor>
class CardBaseRelay;
template <class Entity, class Reactor>
class SupervisorRelay;
template <class Entity, class Reactor>
class SlaveCardRelay;
template <class Entity, class Reactor>
class LinecardRelay;
template <class Entity, class Reactor>
class FabriccardRelay;

/// A reactor that is not on its entity's list itself. Each class level adds a relay, which is a
/// reactor of that level's own interface, and only that of the last level stays registered. There
/// is room for three levels, as many as the line and fabric cards have: a class one level deeper
/// needs a larger `levels_`, else making its adapter or interface throws `std::out_of_range`.
template <class Framework>
class KEL_EXPORT Relayed : public Framework {
 public:
  void hasNotificationActiveIs(bool active) override {
    if (active == this->hasNotificationActive()) return;
    Framework::hasNotificationActiveIs(active);
    for (std::size_t level = 0; level < depth_; ++level) {
      levels_[level].relay->hasNotificationActiveIs(active);
    }
  }

  ~Relayed() override {
    for (std::size_t level = depth_; level-- > 0;) {
      levels_[level].relay->notifierIs(nullptr);
      levels_[level].disown(*levels_[level].relay);
    }
  }

  /// An object that is not of the reactor's entity class leaves it without an entity.
  void notifierIs(Kel::Ptr<Kel::PtrInterface const> const& notifier) override {
    Kel::Ptr<Relayed> const self(this);  // A reactor to the old entity's death may let go of it.
    ownRelay().notifierIs(notifier);
    this->rawNotifierIs(ownRelay().rawNotifier());
    this->isRegisteredNotifieeIs(false);
  }

  /// A revived reactor's relay is registered again, but the reactor stays switched off.
  void kelDoZombieReactors(bool zombie) override {
    if (zombie == this->kelMarkedForDeletion()) return;
    ownRelay().kelDoZombieReactors(zombie);
    this->kelMarkedForDeletionIs(zombie);
  }

  /// The relay of the last level.
  Kel::Entity::NotifieeConst& ownRelay() const noexcept { return *levels_[depth_ - 1].relay; }

 protected:
  using Framework::Framework;

  /// For the constructor of each level.
  template <class Relay>
  void relayIs(Kel::Ptr<Relay> const& relay) {
    if (depth_ > 0) ownRelay().isRegisteredNotifieeIs(false);
    levels_.at(depth_) = {relay, &disown<Relay>};
    ++depth_;
    this->rawNotifierIs(relay->rawNotifier());
  }

 private:
  struct Level {
    Kel::Ptr<Kel::Entity::NotifieeConst> relay;
    void (*disown)(Kel::Entity::NotifieeConst& relay) = nullptr;
  };

  // The destructor does not know the classes of the relays.
  template <class Relay>
  KEL_HIDDEN static void disown(Kel::Entity::NotifieeConst& relay) {
    static_cast<Relay&>(relay).kelReactorAdapterIs(nullptr);
  }

  std::array<Level, 3> levels_;
  std::size_t depth_ = 0;
};

}  // namespace Inventory
