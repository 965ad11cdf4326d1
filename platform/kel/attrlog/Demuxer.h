// The table of a connection: which entity id stands for which state adapter.
#pragma once

#include <kel/attrlog/StreamAdapter.h>
#include <kel/core/ListRaw.h>
#include <kel/entity/Dir.h>

#include <exception>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Kel::NboAttrLog {

class DemuxerManager;
class Receiver;
class Sender;

/// A transaction that the peer has begun on one of an entity's containers.
class FlowIn {
 public:
  AttributeId aid() const noexcept { return aid_; }
  void aidIs(AttributeId id) noexcept { aid_ = id; }
  /// True while its end marker is being applied.
  bool handlingTransaction() const noexcept { return handlingTransaction_; }
  void handlingTransactionIs(bool handling) noexcept { handlingTransaction_ = handling; }

 private:
  AttributeId aid_ = 0;
  bool handlingTransaction_ = false;
};

/// The heart of a `Connection`. It holds the state adapters, and with them the connection's two
/// halves, the `Sender` and the `Receiver`.
class KEL_EXPORT Demuxer : public PtrInterface, private ListLink {
 public:
  /// The bits of an adapter's flag word that come from the connection's options.
  static constexpr Kel_BitSet kOptionBits =
      Kel_BitSet::of(Kel_BitSet::ReadOnly, Kel_BitSet::ReadOnlyProxy, Kel_BitSet::WriterDecides,
                     Kel_BitSet::ForcedDeferral);

  /// What the table holds under one id.
  struct Binding : ListLink {
    /// How the peer came to know the id.
    enum class Role : std::uint8_t {
      /// From the entity's owner, or not at all.
      None,
      /// This end announced the entity because something refers to it.
      Referenced,
      /// This end attached it.
      Attached,
      /// The peer announced it because something refers to it.
      PeerReferenced,
      /// The peer attached it.
      PeerAttached,
    };

    bool isOurs() const noexcept { return role == Role::Referenced || role == Role::Attached; }
    bool isPeers() const noexcept {
      return role == Role::PeerReferenced || role == Role::PeerAttached;
    }

    EntityId id;
    /// Null while the binding only waits for its release to be written.
    Ptr<StreamAdapter> adapter;
    /// The name under which this end attached the entity.
    Name name;
    Role role = Role::None;
    /// The peer is still to be told that the entity is synchronised.
    bool owesSync = false;
    /// A sync mode of the peer's could not be followed here, so only a new connection can make the
    /// entry synchronised.
    bool syncFailed = false;
    /// The peer, a relay, has begun to bring the entity up to date again, and tells each change
    /// meanwhile. Its sync modes mark and delete no members.
    bool resynchronising = false;
  };

  /// What this end changes in an entity while the peer sends it whole for its first sync on this
  /// connection. It is newer than what that sync carries.
  using FirstSyncChanges = Changes;

  /// Demultiplexers are made by connections, which also end them with `shutDown`.
  Demuxer(Ptr<Dir> dir, std::size_t outputCapacity, Kel_BitSet adapterFlags);
  ~Demuxer() override;

  Ptr<Out> const& out() const noexcept { return out_; }
  Sender& sender() const noexcept { return *sender_; }
  Receiver& receiver() const noexcept { return *receiver_; }
  /// The flag word of the adapters that this connection makes.
  Kel_BitSet adapterFlags() const noexcept { return adapterFlags_; }

  // Adapters.

  /// The adapter that is bound to `id`, or null.
  StreamAdapter* reactor(EntityId id) const noexcept {
    auto const found = bindings_.find(id.value());
    return found == bindings_.end() ? nullptr : found->second.adapter.get();
  }
  /// Null unless the adapter is in the table.
  Binding* binding(StreamAdapter const& adapter) noexcept;
  /// Enters `adapter`, unless it is there. It gets the id that its entity has elsewhere if that is
  /// known to be free, and otherwise a new one.
  Binding& reactorIs(StreamAdapter& adapter);
  /// Enters `adapter` under the id that the peer chose, or moves it there; see `checkIncomingId`.
  Binding& reactorIs(StreamAdapter& adapter, EntityId id);
  /// Takes the adapter of that id out and returns it; null if there is none. If this end announced
  /// its entity, a release is queued.
  Ptr<StreamAdapter> reactorDel(EntityId id) noexcept;

  /// Throws `AttrLogException` unless `id` is valid, and either free or bound to `entity`, which
  /// may be null.
  void checkIncomingId(EntityId id, Entity const* entity) const;
  /// Whether `child`, which may be null, is bound here to another id than `id`: it is then a
  /// namesake of the child that the record speaks of.
  bool checkEphemeralEntityDeletion(Entity* child, EntityId const& id) const;

  // Flows.

  /// Makes sure that `adapter` has a flow-out and that it is scheduled. One that exists is kept.
  void createFlowOut(Ptr<StreamAdapter> const& adapter, ConnectDesc const& desc, bool flag,
                     AttributeId start);
  /// Null if no transaction is open for that entity.
  FlowIn* flowIn(EntityId id) noexcept {
    if (flowIns_.empty()) return nullptr;
    auto const found = flowIns_.find(id.value());
    return found == flowIns_.end() ? nullptr : &found->second;
  }
  FlowIn& flowInIs(EntityId id) { return flowIns_[id.value()]; }
  void flowInDel(EntityId id) noexcept { flowIns_.erase(id.value()); }

  // First syncs.

  /// Null unless the peer is sending that entity whole for its first sync: it has attached it, and
  /// its sync mode 1 has not come yet.
  [[gnu::always_inline]] FirstSyncChanges* firstSync(EntityId id) noexcept {
    if (firstSyncs_.empty()) [[likely]]
      return nullptr;
    auto const found = firstSyncs_.find(id.value());
    return found == firstSyncs_.end() ? nullptr : &found->second.changes;
  }
  /// `firstSync` of the adapter's entity. An owned child's first sync is part of its owner's, and
  /// its changes are kept apart from the first that this end makes. Null if neither is under way.
  FirstSyncChanges* firstSyncToNote(StreamAdapter const& adapter);
  bool isReceivingFirstSync() const noexcept { return !firstSyncs_.empty(); }
  void firstSyncIs(EntityId id) { firstSyncs_.try_emplace(id.value()); }
  /// Ends the first sync of that entity, and those of its owned children.
  void firstSyncDel(EntityId id) noexcept;

  // The end.

  bool isOpen() const noexcept { return !out_->closed_; }
  /// Throws `ConnectionClosedException` unless the connection is open.
  void checkOpen() const {
    if (!isOpen()) throwClosed();
  }
  /// From here on nothing is sent or applied, and no directory entry counts as synchronised. The
  /// replicas whose state came from this connection, and their owned children, keep what changes in
  /// them from now on, for the next connection that brings them up to date.
  void close() noexcept;
  [[noreturn]] void closeAndThrow(std::string reason);
  /// Closes the connection and lets go of every adapter.
  void shutDown() noexcept;

 private:
  friend class ListRaw<Demuxer>;
  friend class Receiver;
  friend class Sender;

  bool isFree(EntityId id) const noexcept {
    return id.isValid() && !bindings_.contains(id.value());
  }
  EntityId idElsewhere(StreamAdapter const& adapter) const noexcept;
  EntityId newId() noexcept;
  Binding& renumber(StreamAdapter& adapter);
  Binding& bind(StreamAdapter& adapter, EntityId id);
  void keepReplicas() noexcept;
  static bool isReference(Binding::Role role) noexcept {
    return role == Binding::Role::Referenced || role == Binding::Role::PeerReferenced;
  }
  /// Gives the binding its role. An entity that either end announced because something refers to
  /// it gets room among the `referents_`, which may throw `std::bad_alloc`.
  void roleIs(Binding& binding, Binding::Role role);
  [[noreturn]] void throwClosed() const;

  Ptr<DemuxerManager> manager_;
  Ptr<Out> out_;
  std::unique_ptr<Sender> sender_;
  std::unique_ptr<Receiver> receiver_;
  Kel_BitSet adapterFlags_;
  std::uint64_t lastId_;
  // A child whose id came from elsewhere has left, and the peer may not have been told yet.
  bool idsInDoubt_ = false;
  std::string closeReason_;

  std::unordered_map<std::uint64_t, Binding> bindings_;
  // Each binding is in one list: this one, or one of the sender's. They give an order that does not
  // hang on the random ids, and moving from one to another cannot fail.
  ListRaw<Binding> bound_;
  std::unordered_map<std::uint64_t, FlowIn> flowIns_;
  struct FirstSync {
    FirstSyncChanges changes;
    EntityId owner;            // Of a child's.
    std::size_t children = 0;  // That have one of their own.
  };
  std::unordered_map<std::uint64_t, FirstSync> firstSyncs_;
  // What the two ends have referred to, which the keepers take over when the connection closes.
  std::shared_ptr<std::vector<Ptr<Entity>>> referents_;
};

}  // namespace Kel::NboAttrLog
