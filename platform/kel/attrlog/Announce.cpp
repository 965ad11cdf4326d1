// How the peer comes to know an entity that has no owner, and how it is told to let go of it.
#include <kel/attrlog/DemuxerManager.h>
#include <kel/attrlog/Exceptions.h>
#include <kel/attrlog/Sender.h>
#include <kel/attrlog/StateAdapter.h>

namespace Kel::NboAttrLog {

using Role = Demuxer::Binding::Role;
using SyncMode = StreamAdapter::SyncMode;
using StateAdapter = Entity::KelNboAttrLogSa;

Sender::Binding* Sender::bindingOf(Entity& entity) const {
  auto const adapter = entity.stateAdapterOn(out_);
  return adapter ? demuxer_.binding(*adapter) : nullptr;
}

// Binds the entity, and has `write(binding)` tell the peer. If that fails the entity is released,
// which undoes however much of the announcement was written.
template <class Announce>
EntityId Sender::announce(Entity& entity, Role role, bool holdWeakly, Announce const& write) {
  Kel_BitSet flags = demuxer_.adapterFlags();
  flags.bitIs(Kel_BitSet::WeakReference, holdWeakly);
  auto const adapter = entity.kelNboAttrLogSaIs(
      flags, static_cast<unsigned>(SyncMode::Synchronised), demuxer_.out(), nullptr);
  adapter->isWeakReferenceIs(holdWeakly);
  // Under the id that it has elsewhere, the peer may be announcing its own copy at this moment.
  bool const needsOwnId = role == Role::Referenced && adapter->hasUnifiedEntityId();
  Binding& binding = needsOwnId ? demuxer_.renumber(*adapter) : demuxer_.reactorIs(*adapter);
  try {
    demuxer_.roleIs(binding, role);
    write(binding);
  } catch (...) {
    out_.discardOpenRecord();
    adapter->doRemountSelf(nullptr);
    throw;
  }
  return binding.id;
}

EntityId Sender::idOf(Entity& entity, bool mayAnnounce, bool holdWeakly) {
  Binding const* const known = bindingOf(entity);
  if (known && (known->role != Role::None || entity.isOwnedChild())) return known->id;

  bool const interrupts = out_.hasOpenRecord();
  out_.discardOpenRecord();
  if (!mayAnnounce || entity.parent()) {
    throw EntityIdUnavailableException(entity.fullName().str() + " has no id on this connection");
  }
  EntityId const id = announce(entity, Role::Referenced, holdWeakly,
                               [](Binding& binding) { binding.adapter->doSerializeOrphan(); });
  if (interrupts) throw AttrLogRecordException("the record made way for an announcement");
  return id;
}

void Sender::attach(Entity& entity) {
  demuxer_.checkOpen();
  if (entity.isOwnedChild()) {
    throwRangeException(entity.fullName().str() + " travels with its owner: attach that");
  }
  if (Binding const* const known = bindingOf(entity)) {
    if (known->role == Role::Attached || known->role == Role::PeerAttached) return;
    if (known->isPeers()) throwRangeException(entity.fullName().str() + " belongs to the peer");
  }
  if (attachedNames_.contains(entity.name())) {
    throwNameInUseException("another entity is attached as " + entity.name().str());
  }
  if (demuxer_.adapterFlags().bit(Kel_BitSet::ReadOnly)) refuseUnlessWritable(entity);

  // The peer must have let go of an earlier entity of this name, and of its children's ids.
  while (Binding* const released = releases_.front()) writeRelease(*released);

  announce(entity, Role::Attached, false, [&](Binding& binding) {
    StreamAdapter& adapter = *binding.adapter;
    binding.name = entity.name();
    attachedNames_.insert(binding.name);
    writeRecord(out_, {binding.id, kDirectoryRecord, kNoPayloadFields});
    adapter.doSerializeOrphan();
    writeSyncMode(adapter, SyncMode::Synchronising);
    if (!adapter.flowOut()) scheduleAll(adapter);
    binding.owesSync = true;
  });
}

// A read-only end could announce the entity, but send none of its state. The adapter decides, and
// one that was made only to be asked is taken back.
void Sender::refuseUnlessWritable(Entity& entity) {
  Ptr<StateAdapter> adapter = entity.stateAdapterOn(out_);
  bool const made = !adapter;
  if (made) {
    adapter = entity.kelNboAttrLogSaIs(demuxer_.adapterFlags(),
                                       static_cast<unsigned>(SyncMode::Synchronised),
                                       demuxer_.out(), nullptr);
  }
  try {
    if (adapter->convertedToWritable(false)) return;
    throw ReadOnlyException(entity.fullName().str() + " cannot be attached at a read-only end");
  } catch (...) {
    if (made) adapter->doRemountSelf(nullptr);
    throw;
  }
}

void Sender::detach(Entity& entity) {
  Binding const* const binding = bindingOf(entity);
  if (binding && binding->role == Role::Attached) binding->adapter->doRemountSelf(nullptr);
}

void Sender::writeSyncMode(StreamAdapter& adapter, SyncMode mode) {
  writeRecord(out_, {adapter.entityId(), kSyncModeRecord, kPayloadFields},
              static_cast<std::uint32_t>(mode));
  adapter.syncModeIs(mode);
}

void Sender::passOnFirstSync(Entity& entity) {
  for (auto demuxer = globalNboAttrLogDemuxerManager()->nboDemuxerIterator(); demuxer; ++demuxer) {
    if (auto const adapter = entity.stateAdapterOn(*demuxer->out())) {
      demuxer->sender().resynchronise(*adapter);
    }
  }
}

// The peer has all of the entity, and hears each change. Only sync mode 1 is owed again, once the
// pass that it waits for finds the entity whole here. What the peer changed before it hears this
// crosses what this end passes on meanwhile, so it is sent back, and arrives in the peer's sync.
void Sender::resynchronise(StreamAdapter& adapter) {
  Binding* const binding = demuxer_.binding(adapter);
  if (!binding || binding->role != Role::Attached || binding->owesSync || !demuxer_.isOpen())
    return;
  writeSyncMode(adapter, SyncMode::Synchronising);
  binding->owesSync = true;
  adapter.echoesPeer_ = true;
  demuxer_.createFlowOut(&adapter, {}, false, kFromNoAttribute);
}

void Sender::queueRelease(Binding& binding) noexcept {
  if (binding.role == Role::Attached) attachedNames_.erase(binding.name);
  releases_.pushBack(binding);
  noteWaitingForRoom();
}

void Sender::writeRelease(Binding& binding) {
  writeRecord(out_, {binding.id, kReleaseRecord, kNoPayloadFields});
  demuxer_.bindings_.erase(binding.id.value());
}

}  // namespace Kel::NboAttrLog
