// What stands for one entity on one output.
#pragma once

#include <kel/attrlog/FlowOut.h>
#include <kel/attrlog/MsgChannel.h>
#include <kel/attrlog/Out.h>
#include <kel/entity/Notifiee.h>

namespace Kel {

class KelAttr;

/// The part of a state adapter that ties it to a connection: its id, its output and its flow-out.
/// Where it would need an entity, an output, a demultiplexer or a flow-out and has none, it does
/// nothing.
class KEL_EXPORT StreamAdapter : public PtrInterface::NotifieeConst {
 public:
  enum class SyncMode : std::uint32_t { Synchronised = 1, Synchronising = 2 };
  enum class AttrTransactionType : std::uint8_t { Begin = 0, Abort = 1, End = 2 };
  /// A connection has none to give.
  enum class DeserializationOptions { None };

  /// Throws `AttrLogException` for a number that is no sync mode.
  static SyncMode SyncModeInstance(std::uint32_t number);

  ~StreamAdapter() override;
  bool isStreamAdapter() const override { return true; }

  /// Has the connection throw the current exception from its next `flush`, or from the `receive`
  /// that is under way.
  void onNotificationException(AttributeId id) override;
  /// Leaves the output.
  void onZeroReferences() override;

  /// Writes what is dirty from attribute `start` on, as far as there is room. Returns the number at
  /// which to go on, or 0 at the end.
  virtual AttributeId handleAttrFlowOut(AttributeId start);
  /// Forgets where the sweep stands that `flowOut` is in.
  virtual void freeResyncState(Ptr<NboAttrLog::FlowOut> const& flowOut);
  /// Gives a new adapter its id, and schedules all of its entity.
  virtual void kelOnInit();
  /// Announces every owned child again.
  virtual void kelInstantiateSerialize();

  /// Null without an output, and once the connection has been destroyed.
  NboAttrLog::Demuxer* streamDemuxer() const noexcept { return out_ ? out_->demuxer() : nullptr; }
  /// Null if the entity is gone.
  Entity* kelNotifierEntity() const noexcept { return rawNotifier(); }

  /// Writes the record from which the peer makes the entity, and schedules all of it.
  virtual void doSerializeOrphan() = 0;
  /// Handles the payload of a record. With a null `given` it is read from the adapter's own
  /// connection and applied. Otherwise it is read from `given` and dropped, and the adapter writes
  /// the current state of the same attribute or member instead.
  virtual void handleAttrDeserialization(AttributeId id, DeserializationOptions options,
                                         unsigned detail, Ptr<NboAttrLog::In> const& given) = 0;
  /// Handles a transaction marker.
  virtual void handleAttrTransaction(AttributeId id, AttrTransactionType type, unsigned detail) = 0;

  /// Enters the adapter into its demultiplexer, unless it is there.
  void doAssignEntityId();
  /// Makes a flow-out in which every attribute from `start` up is dirty. The caller keeps it.
  virtual Ptr<NboAttrLog::FlowOut> flowOutIs(Ptr<NboAttrLog::Out> const& out,
                                             ConnectDesc const& desc, bool flag, AttributeId start);
  /// Runs the writer of an attribute as if that had changed. For a collection, `key` points to the
  /// member's `Name`, and the number may be negated. A number that is not logged is ignored.
  virtual void doNotification(AttributeId id, void* key);
  virtual void syncModeIs(SyncMode mode) { syncMode_ = mode; }
  /// Moves the adapter to another output, or to none; its children's adapters leave the old one.
  /// The old peer is told to let go of the entity. The new one knows nothing of it yet.
  virtual void doRemountSelf(Ptr<NboAttrLog::Out> const& out);

  /// Schedules all of the entity. It writes nothing itself.
  virtual void doThis();
  /// Schedules all of `child`, the adapter of an owned child on the same output. While this adapter
  /// is synchronising, its sync mode 1 waits for what the child has to write: the peer has all of
  /// the entity only with its children.
  void doThisOfChild(StreamAdapter& child);

  /// May be null.
  Ptr<NboAttrLog::Out> const& nboAttrLogOut() const noexcept { return out_; }
  /// Null while nothing waits to be written.
  Ptr<NboAttrLog::FlowOut> const& flowOut() const noexcept { return flowOut_; }
  /// May be null.
  MsgChannel::Constrainer::KelEntry* msgChannel() const noexcept { return msgChannel_.get(); }
  void msgChannelIs(MsgChannel::Constrainer::KelEntry* entry) noexcept { msgChannel_ = entry; }
  SyncMode syncMode() const noexcept { return syncMode_; }

  /// 0 until `doAssignEntityId` or `doEntityIdIs`.
  EntityId entityId() const noexcept { return entityId_; }
  /// Whether the id came from the peer, or from another output.
  bool hasUnifiedEntityId() const noexcept { return unifiedEntityId_; }
  /// Binds the adapter to the id that the peer gave its entity. Throws `AttrLogException` if the id
  /// is 0, 1 or another entity's.
  void doEntityIdIs(EntityId const& id, Ptr<NboAttrLog::Demuxer> const& demuxer, bool unified);

  /// Gives a child's adapter the connection's options, which the child mask does not pass on.
  void doFixChildFlags(Ptr<StreamAdapter> const& child) const;
  /// Whether a flush or a sweep may go on.
  bool continueFlowOut() const noexcept { return out_ && !out_->isFull(); }
  /// Throws `ReadOnlyException`. `attr` may be null.
  [[noreturn]] void doThrowReadOnly(Ptr<KelAttr const> const& attr) const;
  /// Throws `AttrLogException`: the entity's class has no such record.
  void doBaseKelNboAttrLogSaMsg(AttributeId id, DeserializationOptions options, unsigned detail,
                                Ptr<NboAttrLog::In> const& given) const;

 protected:
  StreamAdapter(Listening listening, Kel_BitSet flags, unsigned syncMode,
                Ptr<NboAttrLog::Out> const& out, PtrInterface* msgChannel);

  void rawNotifierIs(Entity const* entity) override;
  /// The entity's full name, for an error's text.
  std::string entityName() const;

 private:
  friend class Entity;
  friend class NboAttrLog::Demuxer;
  friend class NboAttrLog::Sender;

  void flowOutDel() noexcept;
  void unbind() noexcept;
  void leaveEntity() noexcept;

  StreamAdapter* nextOfEntity_ = nullptr;
  Ptr<NboAttrLog::Out> out_;
  Ptr<NboAttrLog::FlowOut> flowOut_;
  Ptr<MsgChannel::Constrainer::KelEntry> msgChannel_;
  EntityId entityId_;
  SyncMode syncMode_;
  bool unifiedEntityId_ = false;
};

}  // namespace Kel
