// The base of everything that has a name, can be watched and can be replicated.
#pragma once

#include <kel/core/HashMap.h>
#include <kel/core/ListRaw.h>
#include <kel/core/Name.h>
#include <kel/core/Ptr.h>
#include <kel/entity/BitSet.h>
#include <kel/entity/WeakPtr.h>

#include <cstdint>

namespace Kel {

class StreamAdapter;
namespace NboAttrLog {
class Demuxer;
class Out;
}  // namespace NboAttrLog

// The attributes that the runtime declares.
inline constexpr AttributeId kFwkKeyId = 0;
inline constexpr AttributeId kZeroReferencesId = 5;
inline constexpr AttributeId kIsNondestructingId = 6;
inline constexpr AttributeId kNameId = 130;
inline constexpr AttributeId kHasAttrLogInterfaceId = 154;

/// The registered notifiees of an entity: those of state adapters first, the newest in front, and
/// then all others in the order of their registration. The list does not count them.
class KEL_EXPORT NotifieeList {
 public:
  std::uint32_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  /// Goes up by one with every change of the list.
  std::uint32_t version() const noexcept { return version_; }
  auto begin() const noexcept { return members_.begin(); }
  auto end() const noexcept { return members_.end(); }

 private:
  friend class Entity;
  friend class PtrInterface::NotifieeConst;

  ListRaw<PtrInterface::NotifieeConst> members_;
  std::uint32_t size_ = 0;
  std::uint32_t version_ = 0;
};

/// An entity, and all that watches or replicates it, belongs to one thread.
class KEL_EXPORT Entity : public HashMapMember {
 public:
  class NotifieeConst;
  class KelNboAttrLogSa;

  /// Tells every notifiee `onZeroReferences`.
  void zeroReferencesIs(bool zero) override;
  KelType* fwkType() const override { return _fwkType(); }
  static KelType* _fwkType();
  ~Entity() override;

  /// The directory or the owner that holds this entity. Null if there is none, or none any more.
  Ptr<Entity> parent() const noexcept { return parent_.get(); }
  /// For directories and owners. A child that leaves its owner loses its state adapters. Throws
  /// `RangeException` if the entity would become its own ancestor.
  void parentIs(Ptr<Entity> const& parent);
  /// The attribute of its owner in which the entity is, or last was. Zero in a directory.
  AttributeId parentAttrId() const noexcept { return parentAttrId_; }
  void parentAttrIdIs(AttributeId id) noexcept { parentAttrId_ = id; }
  bool isOwnedChild() const noexcept { return parent_.get() && parentAttrId_ != 0; }

  /// The path from the topmost ancestor, such as "chassis/card1/smbus/bus0".
  String8 fullName() const;

  /// The name of an attribute of this entity's class. Empty for a number that names none.
  virtual String8 attributeString(AttributeId id) const;

  NotifieeList const& notifiees() const noexcept { return notifiees_; }

  // Replication. An entity has one state adapter for each output that it is on.

  /// The adapter on that output, also if it is switched off or a zombie. Null if there is none.
  Ptr<KelNboAttrLogSa> stateAdapterOn(NboAttrLog::Out const& out) const noexcept;
  /// The adapter for that output among those that listen, or null. A null output finds the first
  /// that has none, or that shares its id with another output or with the peer.
  virtual Ptr<KelNboAttrLogSa const> kelNboAttrLogSa(Ptr<NboAttrLog::Out const> const& out) const;
  virtual bool kelHasAttrLogInterface() const;
  virtual Ptr<KelNboAttrLogSa> kelNboAttrLogSa(Ptr<NboAttrLog::Out const> const& out);
  /// Another adapter of this entity that is on the same message channel as `given`, or null.
  virtual Ptr<KelNboAttrLogSa> kelNboAttrLogSaForMsgChannel(
      Ptr<KelNboAttrLogSa> const& given) const;
  /// Finds the adapter for that output, listening or not, and replaces its notification bits, or
  /// makes one, which the output's demultiplexer then holds. `syncMode` and `msgChannel` (which may
  /// be null) go only to a new one. Nothing is written. Throws `RangeException` for a null output,
  /// and for an entity that has no attribute-log interface.
  virtual Ptr<KelNboAttrLogSa> kelNboAttrLogSaIs(Kel_BitSet flags, unsigned syncMode,
                                                 Ptr<NboAttrLog::Out> const& out,
                                                 PtrInterface* msgChannel);
  /// Takes the adapter out of the output's demultiplexer, listening or not, and returns it. Null if
  /// there is none.
  virtual Ptr<KelNboAttrLogSa> kelNboAttrLogSaDel(Ptr<NboAttrLog::Out const> const& out);

  /// Whether `other`, which has this entity's type and name, was also made from the same further
  /// constructor arguments. It decides whether a replica is kept over a reconnection.
  virtual bool hasSameConstructorArguments(Entity const& other) const;

  /// The number by which records on `out` refer to this entity; 0 if the connection is closed.
  ///
  /// If it has none yet and `mayAnnounce` is set, an entity without a parent is announced there
  /// and then, and with `holdWeakly` the connection does not keep it alive. A record that was open
  /// is discarded for that, and `AttrLogRecordException` asks for it again. In every other case
  /// `EntityIdUnavailableException` is thrown. Constructor arguments are treated like any other
  /// reference.
  std::uint64_t entityId(Ptr<NboAttrLog::Out const> const& out, bool isConstructorArgument,
                         bool mayAnnounce, bool holdWeakly);

 protected:
  explicit Entity(Name name) noexcept : HashMapMember(std::move(name)) {}

  /// Takes the entity off its outputs, empties the notifiee list without telling anyone, and makes
  /// every uncounted link to it null. A destructor calls it once it has made its last notification.
  void severLinks() noexcept;

 private:
  friend class NboAttrLog::Demuxer;
  friend class PtrInterface::NotifieeConst;
  friend class StreamAdapter;
  template <class T>
  friend class WeakPtr;

  void dropStateAdapters();

  NotifieeList notifiees_;
  StreamAdapter* adapters_ = nullptr;  // The newest, listening or not. It leads to the others.
  ListRaw<WeakLink> weakLinks_;
  WeakPtr<Entity> parent_;
  AttributeId parentAttrId_ = 0;
};

}  // namespace Kel
