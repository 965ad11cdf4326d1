// The bases of everything that watches an entity.
#pragma once

#include <kel/core/ListRaw.h>
#include <kel/entity/BitSet.h>
#include <kel/entity/Entity.h>

#include <cstdint>

namespace Kel {

/// Has a notifier, the entity that it watches, and hears of its changes while it is registered.
/// The two can be set in either order.
///
/// The notifiee counts its notifier unless it is weak. The notifier does not count the notifiee,
/// which leaves the list when it dies.
class KEL_EXPORT PtrInterface::NotifieeConst : public PtrInterface, private ListLink {
 public:
  using Kel_BitSet = Kel::Kel_BitSet;

  /// Switching off unregisters the notifiee. Switching on registers it again, if it was.
  void hasNotificationActiveIs(bool active) override;
  ~NotifieeConst() override {
    if (notifier_.get()) leaveNotifier();
  }

  /// The object on whose behalf this one listens: itself, unless it is a relay. May be null.
  virtual Ptr<NotifieeConst> kelReactor() const { return kelRawReactor(); }
  virtual NotifieeConst* kelRawReactor() const { return const_cast<NotifieeConst*>(this); }
  virtual bool isStreamAdapter() const { return false; }

  virtual void isRegisteredNotifieeIs(bool registered) const;
  /// The notifier's name. Empty without one.
  virtual String8 name() const;
  /// A registered notifiee moves to the new entity's list. Null, or an object of a class that the
  /// notifiee cannot watch, leaves it without a notifier.
  virtual void notifierIs(Ptr<PtrInterface const> const& notifier);

  /// An attribute has changed as a whole.
  virtual void onAttribute(AttributeId /*id*/) {}
  /// This notifiee's callback for that attribute has thrown, and `std::current_exception` tells
  /// what. Throwing from here ends the change walk.
  virtual void onNotificationException(AttributeId /*id*/) {}
  /// The last reference to the notifier has gone. Only a weak notifiee can hear this.
  virtual void onZeroReferences() {}
  /// A zombie is switched off, if it has a notifier, and marked for deletion.
  virtual void kelDoZombieReactors(bool zombie);

  bool isRegisteredNotifiee() const noexcept { return registered_; }
  bool isWeakReference() const noexcept { return weak_; }
  /// Becoming weak destroys a notifier that nothing else holds.
  void isWeakReferenceIs(bool weak) noexcept;
  /// Null if there is none. That of a weak notifiee stays valid through the notifications of its
  /// destructor, and is null from then on.
  Entity* rawNotifier() const noexcept { return notifier_.get(); }

  Kel_BitSet kel_bitSet() const noexcept { return flags_; }
  Kel_BitSet& kel_bitSet() noexcept { return flags_; }
  void kel_bitSetIs(Kel_BitSet flags) noexcept { flags_ = flags; }

  /// Whether this object derives from the reactor interface that uses `tag`. It answers as a
  /// `dynamic_cast` would, which costs several times as much as all the rest of a notification.
  bool hasClassTag(std::uint8_t tag) const noexcept { return (classTags_ & tag) != 0; }

 protected:
  enum class Listening : bool {
    /// Registering puts the notifiee itself on its notifier's list.
    Directly,
    /// Registering only sets the flag: another object is on the list in this one's place.
    ThroughRelay,
  };

  explicit NotifieeConst(Listening listening) noexcept : listening_(listening) {}

  /// Each reactor interface of one entity hierarchy adds a bit of its own.
  void classTagIs(std::uint8_t tag) noexcept { classTags_ |= tag; }
  /// `notifierIs`, once the class has been checked.
  virtual void rawNotifierIs(Entity const* notifier);

 private:
  friend class ListRaw<NotifieeConst>;

  void joinList();
  void leaveList() noexcept;
  void leaveNotifier() noexcept;

  WeakPtr<Entity> notifier_;
  Kel_BitSet flags_ = Kel_BitSet::of(Kel_BitSet::IsNotifiee);
  Listening listening_;
  std::uint8_t classTags_ = 0;
  bool weak_ = false;
  mutable bool registered_ = false;
};

/// A notifiee that may change its notifier.
class KEL_EXPORT PtrInterface::Notifiee : public PtrInterface::NotifieeConst {
 protected:
  using NotifieeConst::NotifieeConst;
};

/// The base of the reactor interfaces. By itself it can watch any entity for its death.
class KEL_EXPORT Entity::NotifieeConst : public PtrInterface::NotifieeConst {
 public:
  NotifieeConst() noexcept : PtrInterface::NotifieeConst(Listening::Directly) {}
};

}  // namespace Kel
