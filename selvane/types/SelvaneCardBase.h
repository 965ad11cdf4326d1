#pragma once

#include <inventory/Types.h>
#include <kel/entity/Notifiee.h>
#include <kel/type/KelType.h>
#include <selvane/types/Collections.h>

namespace Inventory {

/// What every card has: its SMBus and MDIO buses.
///
/// The members of all card classes follow one pattern:
///  - An accessor bears the attribute's name. It returns null for a reference that is not set and
///    for a key that has no member. A collection's accessor without a key gives all of it, for
///    as long as the card lives; see Collections.h.
///  - A mutator that would change nothing does nothing. Otherwise it stores the change, and then
///    tells the card's reactors before it returns. What a callback throws goes to that reactor's
///    `onNotificationException`, and only what that throws reaches the caller.
///  - `...Del` returns what it removed, or null if there was nothing. An iterator stays on the
///    removed member, and goes on with the next.
///  - A card is the parent of the children that it owns. When it dies they leave one by one, with
///    notifications, and its references go silently. Through all of that it is whole as its
///    class in this library.
class KEL_EXPORT SelvaneCardBase : public Kel::Entity {
 public:
  class NotifieeConst;
  class Notifiee;
  class KelNboAttrLogSa;
  class KEL_HIDDEN GenericIf_;
  class KEL_HIDDEN _Type;
  struct KEL_HIDDEN Attr;

  using SmbusIteratorConst = ElementIteratorConst<Smbus::Bus>;
  using SmbusIterator = ElementIterator<Smbus::Bus>;

  using MdioBusIteratorConst = ElementIteratorConst<Mdio::Bus>;
  using MdioBusIterator = ElementIterator<Mdio::Bus>;

  explicit SelvaneCardBase(Kel::Name name);

  /// The state is replicated. A replica that is deleted, replaced or detached in it lives until the
  /// program at its own end clears it, even if its source cleared it and died: under a backlog the
  /// deletion overtakes the value.
  void isNondestructingIs(bool nondestructing) override;
  Kel::KelType* fwkType() const override { return _fwkType(); }
  static Kel::KelType* _fwkType();
  ~SelvaneCardBase() override;
  Kel::String8 attributeString(Kel::AttributeId id) const override;
  bool kelHasAttrLogInterface() const override { return true; }
  Kel::Ptr<Kel::Entity::KelNboAttrLogSa> kelNboAttrLogSaIs(
      Kel::Kel_BitSet flags, unsigned syncMode, Kel::Ptr<Kel::NboAttrLog::Out> const& out,
      Kel::PtrInterface* msgChannel) override;

  // The SMBus buses, which the card owns. `smbusIs` finds or creates one. `newSmbus` creates one
  // and tells nobody; it throws `Kel::NameInUseException` if the name is taken. `smbusNotify` tells
  // the reactors that the member under a key has changed.

  Kel::HashMap<Smbus::Bus> const& smbus() const { return smbus_; }
  Kel::Ptr<Smbus::Bus> smbus(Kel::Name const& key) const { return smbus_.find(key); }
  SmbusIterator smbusIterator() { return {smbus_, *this}; }
  Kel::Ptr<Smbus::Bus> newSmbus(Kel::Name key);
  void smbusDelAll();
  virtual Kel::Ptr<Smbus::Bus> smbusDel(Kel::Name key);
  virtual Kel::Ptr<Smbus::Bus> smbusDel(SmbusIterator& iterator);
  virtual void smbusNotify(Kel::Name key);
  virtual Kel::Ptr<Smbus::Bus> smbusIs(Kel::Name key);

  // The MDIO buses, likewise.

  Kel::HashMap<Mdio::Bus> const& mdioBus() const { return mdioBus_; }
  Kel::Ptr<Mdio::Bus> mdioBus(Kel::Name const& key) const { return mdioBus_.find(key); }
  MdioBusIterator mdioBusIterator() { return {mdioBus_, *this}; }
  Kel::Ptr<Mdio::Bus> newMdioBus(Kel::Name key);
  void mdioBusDelAll();
  virtual Kel::Ptr<Mdio::Bus> mdioBusDel(Kel::Name key);
  virtual Kel::Ptr<Mdio::Bus> mdioBusDel(MdioBusIterator& iterator);
  virtual void mdioBusNotify(Kel::Name key);
  virtual Kel::Ptr<Mdio::Bus> mdioBusIs(Kel::Name key);

 protected:
  /// For the destructor of each of the library's card classes. The first to run empties the whole
  /// card and cuts the links to it, before any field is gone.
  template <class Card>
  KEL_HIDDEN void dismantle(Card& card);

 private:
  Kel::HashMap<Smbus::Bus> smbus_;
  Kel::HashMap<Mdio::Bus> mdioBus_;
  bool dismantled_ = false;
};

/// Watches a card. Override the callbacks that matter, and then:
///
///     reactor->notifierIs(card);
///     reactor->isRegisteredNotifieeIs(true);
///
/// A callback runs after the change has been stored. It may change the card, and register and
/// unregister reactors. A collection's mutators call only the callback with the key, for a member
/// that was added, replaced or removed. Nothing in the library calls the one without a key or the
/// `kelImmediate` one: they are for other code to call, and a generic interface passes the first on
/// to its clients as a change of the whole collection. A reactor of any card class may watch any
/// card, and hears of the attributes that the two have in common.
class KEL_EXPORT SelvaneCardBase::NotifieeConst : public Kel::Entity::NotifieeConst {
 public:
  static constexpr std::uint8_t kClassTag = 1 << 0;

  NotifieeConst() noexcept { classTagIs(kClassTag); }

  void notifierIs(Kel::Ptr<Kel::PtrInterface const> const& notifier) override;
  /// Null if there is none.
  Kel::Ptr<SelvaneCardBase const> notifier() const {
    return Kel::entityCast<SelvaneCardBase>(rawNotifier());
  }

  virtual void onIsNondestructing() {}
  virtual void onSmbus(Kel::Name /*key*/) {}
  virtual void onSmbuskelImmediate() {}
  virtual void onSmbus() {}
  virtual void onMdioBus(Kel::Name /*key*/) {}
  virtual void onMdioBuskelImmediate() {}
  virtual void onMdioBus() {}

 protected:
  friend struct SelvaneCardBase::Attr;

  PendingKey smbusPending_;
  PendingKey mdioBusPending_;
};

class KEL_EXPORT SelvaneCardBase::Notifiee : public SelvaneCardBase::NotifieeConst {
 public:
  Kel::Ptr<SelvaneCardBase> notifier() const {
    return Kel::entityCast<SelvaneCardBase>(rawNotifier());
  }
};

/// A new card that has no parent. Never null.
KEL_EXPORT Kel::Ptr<SelvaneCardBase> selvaneCardBaseFactory(Kel::Name name);

}  // namespace Inventory
