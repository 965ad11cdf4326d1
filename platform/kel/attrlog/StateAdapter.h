// The base of every entity class's state adapter.
#pragma once

#include <kel/attrlog/StreamAdapter.h>

#include <span>
#include <string_view>

namespace Kel {

/// Writes the changes of its entity to its output, and applies the records that come in for it.
/// This class has what the writers and readers of all entity classes need.
class KEL_EXPORT Entity::KelNboAttrLogSa : public StreamAdapter {
 public:
  /// Keeps the `HandlingFlowOut` bit set, if there is a flow-out to handle, for its scope.
  class HandlingScheduledFlowOutAnchor {
   public:
    HandlingScheduledFlowOutAnchor(KelNboAttrLogSa& adapter, bool handling) noexcept
        : adapter_(&adapter), bit_(adapter.kel_bitSet(), Kel_BitSet::HandlingFlowOut, handling) {}

   private:
    Ptr<KelNboAttrLogSa> adapter_;
    BitAnchor bit_;
  };

  /// Sets the `Active` bit, and leaves it as it found it.
  class IsActiveAnchor : BitAnchor {
   public:
    explicit IsActiveAnchor(KelNboAttrLogSa& adapter) noexcept
        : BitAnchor(adapter.kel_bitSet(), Kel_BitSet::Active, true) {}
  };

  /// Knows the sync-mode record, and no other.
  void handleAttrDeserialization(AttributeId id, DeserializationOptions options, unsigned detail,
                                 Ptr<NboAttrLog::In> const& given) override;
  /// An end or an abort removes the entity's flow-in.
  void handleAttrTransaction(AttributeId id, AttrTransactionType type, unsigned detail) override;

  /// Whether a read-only adapter may write, or take a record, after all. By default it may not.
  virtual bool convertedToWritable(bool force);
  /// Whether a read-only peer may change this attribute. By default it may not.
  virtual bool readOnlyRemoteOk(AttributeId id) const;

  // For writers.

  /// Whether the end marker of a transaction on that attribute is being applied.
  bool handlingFlowInFor(AttributeId id) const noexcept;
  /// Whether to write a change now: yes if there is room, and throughout a flush. After a no the
  /// adapter has a flow-out, which is scheduled.
  bool prepareImmediateTransmission(AttributeId id, bool noRoom) {
    return !noRoom || prepareWithoutRoom(id);
  }
  void sendTransactionMarker(AttributeId id, AttrTransactionType type, unsigned detail);

  /// Writes the orphan record of the adapter's entity. `types` are its classes, the most derived
  /// first. `writeArguments(out)` writes the constructor arguments that follow the name.
  template <class WriteArguments>
  void writeOrphanRecord(std::span<std::string_view const> types,
                         WriteArguments const& writeArguments) {
    NboAttrLog::Out& out = *nboAttrLogOut();
    out.nextHeaderIs(
        {NboAttrLog::kOrphanEntityId, NboAttrLog::kOrphanRecord, NboAttrLog::kPayloadFields});
    out << NboAttrLog::TransactToken::Open;
    out.currentPayloadSectionIs(NboAttrLog::PayloadSection::TypeIds);
    for (std::string_view const type : types) out << TypeId{type};
    out.currentPayloadSectionIs(NboAttrLog::PayloadSection::ConstructorArgs);
    out << kelNotifierEntity()->name();
    writeArguments(out);
    out.currentPayloadSectionIs(NboAttrLog::PayloadSection::EntityId);
    out << entityId() << NboAttrLog::TransactToken::Close;
  }
  /// The size of the record that `writeOrphanRecord` writes for `types`, if the name and the
  /// constructor arguments take `argumentsSize` bytes.
  static constexpr std::size_t orphanRecordSize(std::span<std::string_view const> types,
                                                std::size_t argumentsSize) noexcept {
    using namespace NboAttrLog;
    std::size_t typesSize = 0;
    for (std::string_view const type : types) typesSize += kStringCountSize + type.size();
    return kMinRecordSize + (kSectionHeadSize + typesSize) + (kSectionHeadSize + argumentsSize) +
           (kSectionHeadSize + sizeof(EntityId));
  }

  // For readers.

  /// Throws `InternalException` if the peer is read-only and may not change that attribute.
  void refuseReadOnlyProxy(AttributeId id) {
    if (kel_bitSet().bit(Kel_BitSet::ReadOnlyProxy)) refuseUnlessExempt(id);
  }
  /// Reads a sync mode and gives it to every adapter of this thread that has this entity under this
  /// id. `Synchronised` also goes to the entity's directory entry, unless another connection feeds
  /// that. What a reactor throws meanwhile is thrown once all of that is done.
  void handleSyncModeRecord(NboAttrLog::In& in);
  void msgChannelModeIs(MsgChannel::Mode mode) noexcept {
    if (msgChannel()) msgChannel()->modeIs(mode);
  }

 protected:
  using StreamAdapter::StreamAdapter;

 private:
  bool prepareWithoutRoom(AttributeId id);
  void refuseUnlessExempt(AttributeId id);
  void entrySynchronisedIs(Entity const& entity, NboAttrLog::Demuxer* own);
  void resynchroniseFromRelay(Entity& entity);
};

/// Clears the `Active` bit at the end of its scope.
class ClearIsActiveAnchor {
 public:
  explicit ClearIsActiveAnchor(StreamAdapter& adapter) noexcept : flags_(adapter.kel_bitSet()) {}
  ClearIsActiveAnchor(ClearIsActiveAnchor const&) = delete;
  ClearIsActiveAnchor& operator=(ClearIsActiveAnchor const&) = delete;
  ~ClearIsActiveAnchor() { flags_.isActiveIs(false); }

 private:
  Kel_BitSet& flags_;
};

/// Throws the `InternalException` that refuses a read-only peer's record about `subject`.
[[noreturn]] KEL_EXPORT void throwReadOnlyProxy(std::string const& subject);

/// The frame around the handling of one record; see `handleAttrDeserialization`. It calls
/// `handle(in)` with the input to read from, unless there is no input or no entity. A record from
/// the adapter's own connection is first checked, and then handled with the `Active` bit set.
template <class Handle>
void withIncomingRecord(Entity::KelNboAttrLogSa& adapter, AttributeId id,
                        Ptr<NboAttrLog::In> const& given, Handle const& handle) {
  // A reactor may let go of any of the three.
  Ptr<StreamAdapter> const held(&adapter);
  Ptr<Entity> const entity(adapter.kelNotifierEntity());
  Ptr<NboAttrLog::In> const in =
      given || !adapter.nboAttrLogOut() ? given : adapter.nboAttrLogOut()->in();
  if (!entity || !in) return;
  if (given) return handle(*in);

  if (adapter.kel_bitSet().isActive()) throwInternalException("entity reactor is already active");
  Entity::KelNboAttrLogSa::IsActiveAnchor const active(adapter);
  adapter.refuseReadOnlyProxy(id);
  handle(*in);
}

/// `Entity::kelNboAttrLogSaIs` for an entity whose state adapters are of class `Adapter`.
template <class Adapter, class EntityType>
Ptr<Entity::KelNboAttrLogSa> findOrCreateAdapter(EntityType& entity, Kel_BitSet flags,
                                                 unsigned syncMode, Ptr<NboAttrLog::Out> const& out,
                                                 PtrInterface* msgChannel) {
  auto found = entity.kelNboAttrLogSa(validPtr(out));
  if (!found) found = entity.stateAdapterOn(*out);
  if (found) {
    if (dynamic_cast<Adapter*>(found.get())) {
      found->kel_bitSet().bitsAre(Kel_BitSet::notificationBitMask(), flags);
      return found;
    }
    entity.kelNboAttrLogSaDel(out);
  }
  auto created = makePtr<Adapter>(flags, &entity, syncMode, out, msgChannel);
  created->hasNotificationActiveIs(true);
  created->doAssignEntityId();
  return created;
}

}  // namespace Kel
