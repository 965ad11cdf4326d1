// What stands for one entity on one output.
#pragma once

#include <kel/attrlog/FlowOut.h>
#include <kel/attrlog/MsgChannel.h>
#include <kel/attrlog/Out.h>
#include <kel/entity/Notifiee.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Kel {

class KelAttr;

namespace NboAttrLog {

/// Attributes that one end has changed in an entity: numbers, each with a member's key or an empty
/// name. `kEveryAttribute`, which no entity has, stands for all of them.
using Changes = std::set<std::pair<AttributeId, Name>>;
inline constexpr AttributeId kEveryAttribute = 0;

}  // namespace NboAttrLog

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
  /// A child that a peer's creation record binds to its id goes on being waited for under that id.
  void childRenumbered(EntityId was, EntityId now) noexcept;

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

  /// Whether what the peer sends is written back to it: while a relay's copy is brought up to date
  /// again, so that what the peer changed before it heard so comes back to it in its sync, over
  /// what the relay passed on meanwhile.
  bool echoesPeer() const noexcept { return echoesPeer_; }

  /// Whether the adapter owes its peer sync mode 1 while its entity is still being brought up to
  /// date here by another connection. Its first sync waits until the copy is whole, and nothing
  /// that would send the entity or a collection whole, and so delete at the peer what has not come
  /// here yet, writes meanwhile.
  bool owesSyncOfPartialCopy() const noexcept;
  /// Whether the adapter defers every change: see `OthersDeferScope`.
  bool defersAll() const noexcept { return defersAll_ != 0; }
  /// For its scope, the entity's adapters on other connections defer what they would write, and a
  /// flush sends where it ends up. A record that makes a child anew deletes it first, and they pass
  /// on only the new one.
  class OthersDeferScope {
   public:
    explicit OthersDeferScope(StreamAdapter const& self) noexcept;
    OthersDeferScope(OthersDeferScope const&) = delete;
    OthersDeferScope& operator=(OthersDeferScope const&) = delete;
    ~OthersDeferScope();

   private:
    Ptr<Entity> entity_;
    StreamAdapter const& self_;
  };

  // Keeping what changes while no connection keeps the entity current.

  /// Has the adapter note each change that this end makes, or passes on from another connection,
  /// until its record has left: what has not, when the connection ends, is kept for the next. The
  /// adapter of a replica, or of a child that has attributes of its own, is made so when it is
  /// bound, and nothing that it notes later can fail. With `allOwed`, everything is owed until a
  /// whole pass has left, as for a child that this end announces, whose attributes follow.
  void prepareToKeepChanges(bool allOwed = false);
  /// Whether the adapter notes changes for a connection that has ended.
  bool keepsChanges() const noexcept { return keeping_; }
  /// Whether the adapter notes the changes that it writes, as `prepareToKeepChanges` says.
  bool notesChanges() const noexcept { return kept_ != nullptr; }
  /// Notes a change of attribute `id`, or of its member `key`, whose record ends at `position` of
  /// the stream, or is still to be written if that is 0. Past `bound` notes, or without the memory
  /// for another, it notes that everything has changed: so they take no more room than an entity
  /// of `bound` parts, and nothing is lost.
  void keptChangeIs(AttributeId id, Name const& key, std::uint64_t position,
                    std::size_t bound) noexcept;
  /// The record of a noted change now ends at `position`, or waits again if that is 0.
  void keptChangeWrittenAt(AttributeId id, Name const& key, std::uint64_t position) noexcept;
  /// A collection that has been sent whole, up to `position`, carries every noted change of it.
  void keptCollectionWrittenAt(AttributeId id, std::uint64_t position) noexcept;
  /// A pass of the flow-out has written all that was dirty: if everything was, once that has left,
  /// nothing more is owed for it.
  void keptPassWritten() noexcept;
  /// What this end has changed in `entity` that may not have reached a peer: what its keeper noted,
  /// which the keeper no longer holds, and what adapters other than `except` noted and not sent.
  static NboAttrLog::Changes takeChangesOf(Entity& entity, StreamAdapter const* except);
  /// Has this adapter, which a new connection has just bound, take over what a keeper of its entity
  /// noted. It is newer than the first sync that is under way: it is noted as changed during it,
  /// and sent. Does nothing if the entity has no keeper.
  void takeKeptChanges();
  /// Has this adapter, and the keepers of the children that it holds, keep nothing more, and lets
  /// go of those: its entry is synchronised, and a connection that ended may still hold them.
  void stopKeeping() noexcept;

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
  /// Begins to keep changes, if it has been prepared to, and returns whether it does. A child's
  /// keeper joins those that `owner` holds. See `Demuxer::close`.
  bool keepChanges(StreamAdapter* owner) noexcept;
  /// Takes over what `earlier`, a keeper of the same entity that this one replaces, still keeps:
  /// its notes, the entities that its connection referred to, and the keepers of the children.
  void adoptKeeper(StreamAdapter& earlier) noexcept;
  /// Adds to `changes` each noted change that has not left yet.
  void unsentChangesAddTo(NboAttrLog::Changes& changes) const;

  struct Kept {
    /// With the position at which each record ends, or 0.
    std::map<std::pair<AttributeId, Name>, std::uint64_t> changes;
    /// Stands for every attribute, in the place of `changes`.
    bool everything = false;
    /// Where the last record of what `everything` stands for ends; `kWholePassDue` while a pass of
    /// the flow-out is still to write some of it.
    std::uint64_t everythingAt = 0;
    static constexpr std::uint64_t kWholePassDue = ~std::uint64_t{0};
    /// `at`, once a change whose record ends at `position`, or waits if that is 0, is owed too.
    static std::uint64_t owedUntil(std::uint64_t at, std::uint64_t position) noexcept {
      return at == kWholePassDue || position == 0 ? kWholePassDue : std::max(at, position);
    }
    /// Whether all that `everything` stands for has left, once the stream is consumed up to
    /// `consumed`.
    bool hasLeft(std::uint64_t consumed) const noexcept {
      return everythingAt != kWholePassDue && everythingAt != 0 && everythingAt <= consumed;
    }
    /// The keepers of the owner's children, one behind the other; the owner holds the first.
    Ptr<StreamAdapter> child;
    /// Of a replica's keeper: the entities that either end referred to on the connection that
    /// ended.
    std::shared_ptr<std::vector<Ptr<Entity>> const> referents;
  };

  StreamAdapter* nextOfEntity_ = nullptr;
  std::unique_ptr<Kept> kept_;
  bool keeping_ = false;  // False once the changes have been taken.
  bool echoesPeer_ = false;
  std::uint8_t defersAll_ = 0;  // The scopes that want it to.
  Ptr<NboAttrLog::Out> out_;
  Ptr<NboAttrLog::FlowOut> flowOut_;
  Ptr<MsgChannel::Constrainer::KelEntry> msgChannel_;
  EntityId entityId_;
  SyncMode syncMode_;
  bool unifiedEntityId_ = false;
};

}  // namespace Kel
