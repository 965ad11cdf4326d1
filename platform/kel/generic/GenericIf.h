// How a program reaches entities and values whose types it knows only by name.
#pragma once

#include <kel/entity/Notifiee.h>
#include <kel/generic/Activity.h>
#include <kel/generic/Exceptions.h>
#include <kel/type/KelType.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Kel {

/// Wraps an entity, which it holds, or a copy of a value. `KelType` makes them.
///
///     auto card = KelType::genericIf(entity.get(), false);
///     AttributeId id = card->attributeId("maxFanFailuresAllowed");
///     card->attributeOp({id, AttributeOp::Set}, nullptr, genericValue<unsigned char>(2));
///
/// A request that is refused changes nothing, and throws one of <kel/generic/Exceptions.h>.
class KEL_EXPORT GenericIf : public PtrInterface::Notifiee {
 public:
  struct AttributeOp {
    enum OpId : std::int32_t {
      /// The value, or the member under the key.
      Get = 0,
      /// Of a collection, as an `unsigned int`.
      Count = 1,
      Version = 2,
      /// Whether there is a member under the key, as a `bool`.
      Contains = 3,
      /// Sets a value or a reference, or adds a reference to a collection. An owned child is found
      /// or created from a `List_` of its constructor arguments, and returned. There is no key.
      Set = 128,
      /// Removes an owned child, or the member under the key, and returns it.
      Delete = 129,
      /// The codes from `Set` up to this one are those that modify.
      LastModifying = 255,
    };

    bool modifies() const noexcept { return op >= Set && op <= LastModifying; }

    AttributeId id;
    OpId op;
  };

  class AttributeIteratorConst;
  class AttributeIterator;
  class Client;
  class Cursor;
  struct List;
  class List_;

  /// What the operations on a cursor return where they have a new position to give.
  using IteratorHandle = std::unique_ptr<Cursor>;

  /// As the pending attribute: more than one. A replay announces every attribute that is no
  /// collection, and the collections that have changed.
  static constexpr AttributeId kSeveralAttributes = -1;
  /// As the pending attribute: a replay announces every attribute.
  static constexpr AttributeId kAllAttributes = -2;

  /// Replays what was deferred, as the activity does. A client may let go of the interface. One
  /// that throws ends the replay, and the attributes behind are not announced.
  virtual void handleNotification(ActivityConfig* config);
  /// Tells every client, and then throws what the first of them threw, of which each client that
  /// still holds the interface hears through `onNotificationException`. A client that has let go
  /// of the interface meanwhile hears nothing: its exception is dropped with no report.
  void onAttribute(AttributeId id) override;
  void onAttribute(AttributeId id, Ptr<GenericIf const> const& key);
  /// Tells every client that still holds the interface. What they throw goes no further, so the
  /// change walk goes on.
  void onNotificationException(AttributeId id) override;

  /// Never null. It is the type that made the interface, which may be a base of the entity's.
  virtual KelType* genericIfType() const = 0;
  /// The wrapped value or entity; null for an interface without one. Throws `TypeException` unless
  /// `type` is the interface's type, or a base of it.
  virtual void* valuePtr(KelType const* type) const = 0;
  void* valuePtr(Ptr<KelType const> const& type) const { return valuePtr(type.get()); }

  /// Each throws `UnknownAttributeException` if the interface's type has no such attribute.
  String8 attributeString(AttributeId id) const;
  AttributeId attributeId(String8 const& name) const;

  /// `key` is a `Name`. An entity or a value comes back in a new interface, const if this one is,
  /// and a missing entity as null. Throws `InternalException` if the interface holds no entity.
  virtual Ptr<GenericIf> attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& key,
                                     Ptr<GenericIf> const& value);

  // Walking a collection; see <kel/generic/Cursor.h>, whose classes call all but the first two.

  /// From the first member. Throws for an attribute that is no collection.
  virtual AttributeIteratorConst attributeIteratorConst(AttributeId id) const;
  /// From the member under `key`; at the end if there is none.
  virtual AttributeIteratorConst attributeIteratorKeyConst(AttributeId id,
                                                           Ptr<GenericIf const> const& key) const;
  Ptr<GenericIf> attributeIterator_iterObj(AttributeIteratorConst const& cursor);
  Ptr<GenericIf const> attributeIterator_iterObj(AttributeIteratorConst const& cursor) const;
  IteratorHandle attributeIterator_iterInc(AttributeIteratorConst const& cursor) const;
  Ptr<GenericIf const> attributeIterator_iterKey(AttributeIteratorConst const& cursor) const;
  IteratorHandle attributeIterator_iterClone(AttributeIteratorConst const& cursor) const;
  bool attributeIterator_nonNull(AttributeIteratorConst const& cursor) const;
  IteratorHandle attributeIterator_iterDel(AttributeIteratorConst const& cursor) const;
  AttributeIterator attributeIterator(AttributeId id);
  AttributeIterator attributeIteratorKey(AttributeId id, Ptr<GenericIf const> const& key);

  /// A new interface of the same type and constness, with no clients and no activity.
  virtual Ptr<GenericIf> genericIfClone() const = 0;

  bool isConst() const noexcept { return isConst_; }

  // Hearing of changes.

  /// Subscribes `client`, unless it is subscribed. The interface holds it until `clientDel`, so it
  /// should not hold the interface. Throws `RangeException` for null.
  void clientIs(Ptr<Client> const& client);
  void clientDel(Ptr<Client> const& client) noexcept;
  /// With an activity the clients are told when that runs, and with null at once. What is pending
  /// moves to the new activity, or is replayed now.
  void activityIs(Ptr<Activity> const& activity);

  /// What the next replay is to announce: one attribute, one of the two constants above, or 0.
  AttributeId pendingAttribute() const noexcept { return pendingAttribute_; }
  void pendingAttributeIs(AttributeId id) noexcept { pendingAttribute_ = id; }

  // For the interfaces of entity classes.

  /// Whether the notification is deferred. If it is, or if earlier ones still are, `count`, which
  /// may be null, goes up by one as far as it can.
  bool kelOnAttribute(AttributeId id, unsigned char* count = nullptr) noexcept;
  /// Null if the interface has never had a client or an activity.
  ActivitySm* actsm() noexcept { return audience_ ? &audience_->sm : nullptr; }
  /// A replay calls this before each handler, whose notification is then not deferred again.
  static void redispatch(ActivitySm* sm) noexcept;

  /// Throws if the operation would modify a const interface's entity.
  void checkConst(AttributeOp const& op) const {
    if (isConst_ && op.modifies()) throwConstException("attempting to modify a const instance");
  }
  [[noreturn]] static void throwConstException(std::string_view text);
  [[noreturn]] static void throwBadIndexAttrException(std::string_view attribute);
  [[noreturn]] static void throwTypeException(std::string_view subject);
  [[noreturn]] static void throwOpNotSupportedException(std::string_view attribute,
                                                        AttributeOp::OpId op, bool indexed);
  [[noreturn]] static void throwUnknownArgException(std::string_view subject);

 protected:
  explicit GenericIf(bool isConst) noexcept
      : PtrInterface::Notifiee(Listening::ThroughRelay), isConst_(isConst) {}

  /// For `handleNotification`. It holds the interface, takes it off its activity's list, and leaves
  /// no `redispatch` in force.
  class Replaying {
   public:
    explicit Replaying(GenericIf& interface) noexcept;
    Replaying(Replaying const&) = delete;
    Replaying& operator=(Replaying const&) = delete;
    ~Replaying();

   private:
    Ptr<GenericIf> interface_;
  };

  /// For `valuePtr`.
  [[noreturn]] void throwWrongType() const;

 private:
  friend class Activity;

  // Most interfaces only carry a value from one call to the next, and never have one.
  struct Audience {
    ~Audience();

    std::vector<Ptr<Client>> clients;
    ActivitySm sm;
  };

  Audience& audience();
  template <class Tell>
  void tellClients(Tell const& tell);
  void defer(AttributeId id) noexcept;

  bool isConst_;
  AttributeId pendingAttribute_ = 0;
  std::unique_ptr<Audience> audience_;
};

/// Hears of the changes of an entity by attribute number. Each call does nothing unless it is
/// overridden. Changes of `isNondestructing` are not announced.
class KEL_EXPORT GenericIf::Client : public PtrInterface {
 public:
  /// A value, a reference or an owned singleton has changed, or several members of a collection.
  virtual void onAttribute(AttributeId /*id*/) {}
  /// The member under `key`, a `Name`, was added, replaced or removed.
  virtual void onAttribute(AttributeId /*id*/, Ptr<GenericIf const> const& /*key*/) {}
  /// An exception, which `std::current_exception` tells, came out of an undeferred notification.
  /// What this throws is dropped.
  virtual void onNotificationException(AttributeId /*id*/) {}
};

}  // namespace Kel
