#include <kel/attrlog/StateAdapter.h>

#include <kel/attrlog/Demuxer.h>
#include <kel/attrlog/DemuxerManager.h>
#include <kel/attrlog/Sender.h>
#include <kel/core/FirstError.h>
#include <kel/entity/Dir.h>

namespace Kel {

using NboAttrLog::Demuxer;

void Entity::KelNboAttrLogSa::handleAttrDeserialization(AttributeId id,
                                                        DeserializationOptions options,
                                                        unsigned detail,
                                                        Ptr<NboAttrLog::In> const& given) {
  withIncomingRecord(*this, id, given, [&](NboAttrLog::In& in) {
    if (id == NboAttrLog::kSyncModeRecord) return handleSyncModeRecord(in);
    doBaseKelNboAttrLogSaMsg(id, options, detail, given);
  });
}

void Entity::KelNboAttrLogSa::handleAttrTransaction(AttributeId id, AttrTransactionType type,
                                                    unsigned /*detail*/) {
  if (!kel_bitSet().isActive()) refuseReadOnlyProxy(id);
  Demuxer* const demuxer = streamDemuxer();
  if (demuxer && type != AttrTransactionType::Begin) demuxer->flowInDel(entityId());
}

bool Entity::KelNboAttrLogSa::convertedToWritable(bool /*force*/) { return false; }

bool Entity::KelNboAttrLogSa::readOnlyRemoteOk(AttributeId /*id*/) const { return false; }

bool Entity::KelNboAttrLogSa::handlingFlowInFor(AttributeId id) const noexcept {
  Demuxer* const demuxer = streamDemuxer();
  NboAttrLog::FlowIn const* const flowIn = demuxer ? demuxer->flowIn(entityId()) : nullptr;
  return flowIn && flowIn->handlingTransaction() && flowIn->aid() == id;
}

bool Entity::KelNboAttrLogSa::prepareWithoutRoom(AttributeId /*id*/) {
  Demuxer* const demuxer = streamDemuxer();
  if (!demuxer || demuxer->sender().isFlushing()) return true;
  demuxer->createFlowOut(this, {}, false, NboAttrLog::kFromNoAttribute);
  return false;
}

void Entity::KelNboAttrLogSa::sendTransactionMarker(AttributeId id, AttrTransactionType type,
                                                    unsigned detail) {
  if (!nboAttrLogOut()) return;
  writeRecord(*nboAttrLogOut(), {entityId(), NboAttrLog::kMarkerRecord, NboAttrLog::kPayloadFields},
              static_cast<std::uint32_t>(id), static_cast<std::uint8_t>(type),
              std::uint32_t{detail});
}

void Entity::KelNboAttrLogSa::refuseUnlessExempt(AttributeId id) {
  if (!readOnlyRemoteOk(id) && !convertedToWritable(false)) throwReadOnlyProxy(entityName());
}

void throwReadOnlyProxy(std::string const& subject) {
  throwInternalException("write-update from readonly proxy: " + subject);
}

void Entity::KelNboAttrLogSa::handleSyncModeRecord(NboAttrLog::In& in) {
  SyncMode const mode = SyncModeInstance(in.nextU32());
  Ptr<Entity> const entity = kelNotifierEntity();
  if (!entity) return;
  Ptr<Demuxer> const own = streamDemuxer();
  Demuxer::Binding const* const before = own && own->isOpen() ? own->binding(*this) : nullptr;
  if (before && mode == SyncMode::Synchronising && !own->firstSync(entityId()) &&
      before->role == Demuxer::Binding::Role::PeerAttached) {
    resynchroniseFromRelay(*entity);
  }
  bool const resynchronising = before && before->resynchronising;

  // What a reactor throws stops neither the other adapters nor the entry. If this adapter's own
  // work fails, it keeps its mode, or its levels note the failure in its binding.
  bool taken = !entityId().isOdd();  // Under an even id only the directory hears the mode.
  FirstError error;
  error.take([&] {
    for (auto demuxer = globalNboAttrLogDemuxerManager()->nboDemuxerIterator(); demuxer;
         ++demuxer) {
      Ptr<StreamAdapter> const adapter = demuxer->reactor(entityId());
      if (!adapter || entity != adapter->kelNotifierEntity() || !entityId().isOdd()) continue;
      error.take([&] {
        BitAnchor const changing(adapter->kel_bitSet(), Kel_BitSet::ChangingSyncMode, true);
        if (adapter.get() == this && resynchronising) {
          adapter->StreamAdapter::syncModeIs(mode);  // It has every member, and marks none.
        } else {
          adapter->syncModeIs(mode);
        }
      });
      if (adapter.get() == this) taken = adapter->syncMode() == mode;
    }
  });
  msgChannelModeIs(MsgChannel::Mode::SyncModeRecord);
  // The first sync is over. What this end changed meanwhile has been sent, or waits for a flush.
  if (own && mode == SyncMode::Synchronised) own->firstSyncDel(entityId());
  // A reactor may have closed the connection, and let go of the binding.
  Demuxer::Binding* const binding = own && own->isOpen() ? own->binding(*this) : nullptr;
  if (binding && mode == SyncMode::Synchronised) binding->resynchronising = false;
  // The members that a failed mode should have marked, or deleted, may still be there.
  if (binding && !taken) binding->syncFailed = true;
  if (mode == SyncMode::Synchronised && taken && !(binding && binding->syncFailed)) {
    entrySynchronisedIs(*entity, own.get());
  }
  error.rethrow();
}

void Entity::KelNboAttrLogSa::entrySynchronisedIs(Entity const& entity, Demuxer* own) {
  Ptr<Dir::Entry> const entry = Dir::entryOf(entity);
  if (!entry) return;
  kel_bitSet().isActiveIs(false);

  // The end of the binding takes the state back, so it must still be there, and be the entry's own.
  Demuxer::Binding const* const binding = own && own->isOpen() ? own->binding(*this) : nullptr;
  if ((own && !binding) || (entry->announcer() && entry->announcer() != binding)) return;
  entry->announcerIs(binding);
  entry->stateIs(Dir::Entry::State::Synchronised);
  entry->isCompleteIs(true);
  // What it kept has been taken, by its own children too; and a child that this sync did not bind
  // needs no keeper that this adapter held for it.
  if (auto* const keeper = dynamic_cast<StreamAdapter*>(entry->keeper().get())) {
    keeper->stopKeeping();
  }
  stopKeeping();
  entry->keeperIs(nullptr);
}

// The peer is a relay whose own copy is being brought up to date again. Until it says that it is
// done, what it passes on is older than what this end changes, and the entry is not whole.
void Entity::KelNboAttrLogSa::resynchroniseFromRelay(Entity& entity) {
  Demuxer& demuxer = *streamDemuxer();
  Demuxer::Binding& binding = *demuxer.binding(*this);
  binding.resynchronising = true;
  demuxer.firstSyncIs(entityId());
  // What has not left here yet is newer than what the relay passes on from now on.
  unsentChangesAddTo(*demuxer.firstSync(entityId()));
  Ptr<Dir::Entry> const entry = Dir::entryOf(entity);
  if (!entry || entry->announcer() != &binding) return;
  entry->stateIs(Dir::Entry::State::Synchronising);
  entry->isCompleteIs(false);
  NboAttrLog::Sender::passOnFirstSync(entity);
}

}  // namespace Kel
