#include <kel/attrlog/Demuxer.h>

#include <kel/attrlog/DemuxerManager.h>
#include <kel/attrlog/Exceptions.h>
#include <kel/attrlog/Receiver.h>
#include <kel/attrlog/Sender.h>
#include <kel/attrlog/StateAdapter.h>

#include <algorithm>
#include <random>

namespace Kel::NboAttrLog {
namespace {

// Drawn anew for each connection: a generator's state would be copied by `fork`.
std::uint64_t randomOddNumber() {
  std::random_device device;
  return std::uniform_int_distribution<std::uint64_t>()(device) | 1;
}

}  // namespace

Demuxer::Demuxer(Ptr<Dir> dir, std::size_t outputCapacity, Kel_BitSet adapterFlags)
    : manager_(globalNboAttrLogDemuxerManager()),
      out_(makePtr<Out>(makePtr<In>(nullptr), outputCapacity)),
      sender_(std::make_unique<Sender>(*this)),
      receiver_(std::make_unique<Receiver>(*this, std::move(dir))),
      adapterFlags_(adapterFlags),
      lastId_(randomOddNumber()),
      referents_(std::make_shared<std::vector<Ptr<Entity>>>()) {
  out_->in()->demuxer_ = this;  // A cycle, until `shutDown`.
  manager_->demuxerIs(*this);
}

Demuxer::~Demuxer() = default;

Demuxer::Binding* Demuxer::binding(StreamAdapter const& adapter) noexcept {
  auto const found = bindings_.find(adapter.entityId().value());
  return found != bindings_.end() && found->second.adapter == &adapter ? &found->second : nullptr;
}

Demuxer::Binding& Demuxer::reactorIs(StreamAdapter& adapter) {
  if (Binding* const existing = binding(adapter)) return *existing;
  // A child has no release to keep its id taken, and whoever chose that id may use it again.
  if (!sender_->hasWork()) idsInDoubt_ = false;
  EntityId const kept = idsInDoubt_ ? EntityId() : idElsewhere(adapter);
  adapter.unifiedEntityId_ = kept.isValid();
  return bind(adapter, kept.isValid() ? kept : newId());
}

Demuxer::Binding& Demuxer::reactorIs(StreamAdapter& adapter, EntityId id) {
  Binding* const existing = binding(adapter);
  if (existing && existing->id == id) return *existing;
  checkIncomingId(id, nullptr);
  Ptr<StreamAdapter> const held = existing ? reactorDel(existing->id) : nullptr;
  return bind(adapter, id);
}

Demuxer::Binding& Demuxer::renumber(StreamAdapter& adapter) {
  adapter.unifiedEntityId_ = false;
  return reactorIs(adapter, newId());
}

Demuxer::Binding& Demuxer::bind(StreamAdapter& adapter, EntityId id) {
  Binding& added = bindings_[id.value()];
  added.id = adapter.entityId_ = id;
  added.adapter = &adapter;
  bound_.pushBack(added);
  return added;
}

EntityId Demuxer::newId() noexcept {
  do {
    lastId_ += 2;
  } while (!isFree(EntityId(lastId_)));
  return EntityId(lastId_);
}

Ptr<StreamAdapter> Demuxer::reactorDel(EntityId id) noexcept {
  auto const found = bindings_.find(id.value());
  if (found == bindings_.end() || !found->second.adapter) return nullptr;
  Binding& removed = found->second;
  Receiver::onUnbound(removed);
  Ptr<StreamAdapter> adapter = std::move(removed.adapter);
  flowInDel(id);
  firstSyncDel(id);
  if (removed.isOurs() && isOpen()) {
    sender_->queueRelease(removed);
  } else {
    if (removed.role == Binding::Role::None && adapter->hasUnifiedEntityId()) idsInDoubt_ = true;
    bindings_.erase(found);
  }
  return adapter;
}

void Demuxer::checkIncomingId(EntityId id, Entity const* entity) const {
  if (!id.isValid()) throw AttrLogException("invalid entity id " + std::to_string(id.value()));
  auto const found = bindings_.find(id.value());
  if (found == bindings_.end()) return;
  StreamAdapter const* const holder = found->second.adapter.get();
  if (!entity || !holder || holder->kelNotifierEntity() != entity) {
    throw AttrLogException("entity id " + std::to_string(id.value()) +
                           " is bound to another entity");
  }
}

bool Demuxer::checkEphemeralEntityDeletion(Entity* child, EntityId const& id) const {
  auto const adapter = child ? child->stateAdapterOn(*out_) : nullptr;
  return adapter && adapter->entityId() != id;
}

void Demuxer::createFlowOut(Ptr<StreamAdapter> const& adapter, ConnectDesc const& desc, bool flag,
                            AttributeId start) {
  if (validPtr(adapter)->streamDemuxer() != this) return;
  if (!adapter->flowOut_) adapter->flowOut_ = adapter->flowOutIs(out_, desc, flag, start);
  sender_->schedule(*adapter->flowOut_);
}

Demuxer::FirstSyncChanges* Demuxer::firstSyncToNote(StreamAdapter const& adapter) {
  if (FirstSyncChanges* const own = firstSync(adapter.entityId())) return own;
  Entity const* const child = adapter.kelNotifierEntity();
  Ptr<Entity> const owner = child && child->isOwnedChild() ? child->parent() : nullptr;
  auto const ownerAdapter = owner ? owner->stateAdapterOn(*out_) : nullptr;
  if (!ownerAdapter || !firstSync(ownerAdapter->entityId())) return nullptr;
  FirstSync& added = firstSyncs_[adapter.entityId().value()];
  added.owner = ownerAdapter->entityId();
  ++firstSyncs_[ownerAdapter->entityId().value()].children;
  return &added.changes;
}

// The children of a child have none of their own here. Most first syncs have no child's, and many
// may be under way at once, so only those that have one look for it.
void Demuxer::firstSyncDel(EntityId id) noexcept {
  auto const found = firstSyncs_.find(id.value());
  if (found == firstSyncs_.end()) return;
  bool const hasChildren = found->second.children != 0;
  firstSyncs_.erase(found);
  if (hasChildren) {
    std::erase_if(firstSyncs_, [&](auto const& entry) { return entry.second.owner == id; });
  }
}

void Demuxer::close() noexcept {
  if (!isOpen()) return;
  out_->closed_ = true;
  keepReplicas();
  for (auto const& entry : bindings_) Receiver::onUnbound(entry.second);
}

void Demuxer::roleIs(Binding& binding, Binding::Role role) {
  if (isReference(role)) referents_->reserve(bindings_.size());
  binding.role = role;
}

// A replica's entry holds its keeper, and the keeper those of the children, and the entities that
// either end announced because something referred to them: the room for those is there already.
// The bindings are taken in the order of the lists, which does not hang on the random ids.
void Demuxer::keepReplicas() noexcept {
  auto const forEachBinding = [&](auto const& visit) {
    for (Binding const& binding : bound_) visit(binding);
    for (Binding const& binding : sender_->resends()) visit(binding);
  };
  auto const keep = [&](Binding const& binding, StreamAdapter* owner) {
    return binding.adapter->keepChanges(owner);
  };
  forEachBinding([&](Binding const& binding) {
    Entity* const entity = binding.adapter ? binding.adapter->kelNotifierEntity() : nullptr;
    if (isReference(binding.role) && entity && !entity->isOwnedChild() &&
        referents_->size() < referents_->capacity()) {
      referents_->emplace_back(entity);
    }
  });
  std::shared_ptr<std::vector<Ptr<Entity>> const> const referents = std::move(referents_);
  forEachBinding([&](Binding const& binding) {
    if (binding.role != Binding::Role::PeerAttached || !binding.adapter) return;
    Ptr<Dir::Entry> const entry = Receiver::entryOf(binding);
    if (!entry || !keep(binding, nullptr)) return;
    binding.adapter->kept_->referents = referents;
    // What the earlier keeper noted since its own connection ended is still owed, and the children
    // that this connection never bound are still kept by it.
    if (auto* const earlier = dynamic_cast<StreamAdapter*>(entry->keeper().get())) {
      binding.adapter->adoptKeeper(*earlier);
    }
    entry->keeperIs(binding.adapter);
  });
  forEachBinding([&](Binding const& binding) {
    Entity const* const child = binding.adapter ? binding.adapter->kelNotifierEntity() : nullptr;
    if (binding.role != Binding::Role::None || !child || !child->isOwnedChild()) return;
    Ptr<Entity> const parent = child->parent();
    auto const owner = parent->stateAdapterOn(*out_);
    if (owner && owner->keepsChanges()) {
      keep(binding, owner.get());
      return;
    }
    // Another connection is bringing the owner meanwhile, and holds the child's keeper until the
    // child is bound there too. One that has brought the owner, or the child, already would hold
    // it for good, and a later connection would take its notes as newer than what changed since.
    for (StreamAdapter* other = parent->adapters_; other; other = other->nextOfEntity_) {
      Demuxer* const demuxer = other->streamDemuxer();
      if (other != owner.get() && other->notesChanges() && demuxer &&
          demuxer->firstSync(other->entityId()) && !child->stateAdapterOn(*demuxer->out())) {
        keep(binding, other);
        break;
      }
    }
  });
}

void Demuxer::closeAndThrow(std::string reason) {
  if (isOpen()) closeReason_ = std::move(reason);
  close();
  throwClosed();
}

void Demuxer::throwClosed() const {
  throw ConnectionClosedException(closeReason_.empty() ? "connection closed"
                                                       : "connection closed: " + closeReason_);
}

void Demuxer::shutDown() noexcept {
  close();
  unlink();
  sender_->shutDown();
  // An adapter may hold the last reference to its entity, whose death takes others out with it.
  while (Binding const* const first = bound_.front()) {
    Ptr<StreamAdapter> const adapter = reactorDel(first->id);
    adapter->flowOutDel();
    adapter->out_ = nullptr;
    // A keeper's id is no longer its entity's anywhere, and is not to be offered again.
    if (adapter->keepsChanges()) adapter->entityId_ = {};
  }
  out_->in()->demuxer_ = nullptr;
}

}  // namespace Kel::NboAttrLog
