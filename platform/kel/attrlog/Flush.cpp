// When a flow-out is served and when it is dropped. Whether a replica ends up right under load is
// decided here; docs/architecture.md gives the reason for each rule.
#include <kel/attrlog/Exceptions.h>
#include <kel/attrlog/Sender.h>
#include <kel/core/ScopedValue.h>
#include <kel/entity/Dir.h>

#include <algorithm>

namespace Kel::NboAttrLog {
namespace {

bool isReadOnlyRefusal(std::exception_ptr const& error) noexcept {
  try {
    std::rethrow_exception(error);
  } catch (ReadOnlyException const&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The copy here is not all of it yet: the first sync of another connection is under way, or was
// cut short.
bool isPartial(StreamAdapter const& adapter) noexcept {
  Entity const* const entity = adapter.kelNotifierEntity();
  Ptr<Dir::Entry> const entry = entity ? Dir::entryOf(*entity) : nullptr;
  return entry && !entry->isComplete();
}

}  // namespace

void Sender::noteWaitingForRoom() noexcept {
  if (out_.isFull() && !flushing_) out_.backlogged_ = true;
}

void Sender::schedule(FlowOut& flowOut) noexcept {
  flowOut.earnAnotherPass();
  if (!flowOut.isLinked()) scheduled_.pushBack(flowOut);
  noteWaitingForRoom();
}

void Sender::scheduleAll(StreamAdapter& adapter) {
  Ptr<FlowOut> fresh = adapter.flowOutIs(demuxer_.out(), {}, false, kFromFirstAttribute);
  if (Ptr<FlowOut> const old = adapter.flowOut()) {
    fresh->pendingAborts_ = old->pendingAborts_;
    fresh->children_ = old->children_;
    if (auto const& bookmark = old->bookmark()) fresh->pendingAbortIs(bookmark->collection);
    adapter.freeResyncState(old);
    if (old->isLinked()) fresh->linkBefore(*old);  // It keeps its turn.
    adapter.flowOutDel();
  }
  adapter.flowOut_ = std::move(fresh);
  schedule(*adapter.flowOut_);
}

void Sender::flush() {
  demuxer_.checkOpen();
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));

  // Flow-outs that wait for something else than room are tried once, and then stand aside.
  struct FlushScope {
    Sender& sender;
    ListRaw<FlowOut> waiting{};

    ~FlushScope() {
      sender.out_.backlogged_ = sender.hasWork();
      while (FlowOut* const flowOut = waiting.front()) sender.scheduled_.pushBack(*flowOut);
      if (!sender.hasWork()) sender.demuxer_.idsInDoubt_ = false;
    }
  } scope{*this};
  ScopedValue const flushing(flushing_, true);
  out_.backlogged_ = false;

  while (Binding* const failed = resends_.front()) {
    scheduleAll(*failed->adapter);
    demuxer_.bound_.pushBack(*failed);
  }
  while (!out_.isFull() && !(releases_.empty() && scheduled_.empty())) {
    if (Binding* const released = releases_.front()) {
      writeRelease(*released);
    } else {
      serve(*scheduled_.front(), scope.waiting);
    }
  }
}

void Sender::serve(FlowOut& flowOut, ListRaw<FlowOut>& waiting) {
  Ptr<FlowOut> const held(&flowOut);
  Ptr<StreamAdapter> const adapter(flowOut.adapter_);
  // A relay sends its peer the first sync of a copy that is whole, and not before; and a collection
  // that waits for the peer's first sync here holds back the next pass.
  if (!flowOut.pass_.begun && adapter->owesSyncOfPartialCopy()) {
    waiting.pushBack(flowOut);
    return;
  }
  if (!flowOut.pass_.begun && flowOut.waitsForFirstSync_) {
    if (demuxer_.firstSync(adapter->entityId())) {
      waiting.pushBack(flowOut);
      return;
    }
    flowOut.waitsForFirstSync_ = false;
  }
  AttributeId const start = flowOut.pass_.resumeAt;
  std::size_t const writtenBefore = out_.finished().size();

  scheduled_.pushBack(flowOut);  // The others have their turns before its next.
  flowOut.pass_.begun = true;
  try {
    ScopedValue const serving(flowOut.beingServed_, true);
    flowOut.pass_.resumeAt = adapter->handleAttrFlowOut(start);
    if (adapter->flowOut() != &flowOut) return;
    if (flowOut.pass_.resumeAt == 0) endPass(*adapter, flowOut);
  } catch (...) {
    out_.discardOpenRecord();
    adapter->flowOutDel();
    recover(*adapter, std::current_exception());
    throw;
  }

  bool const gotNowhere =
      flowOut.pass_.resumeAt == start && out_.finished().size() == writtenBefore;
  if (flowOut.isLinked() && (flowOut.mustRetry() || gotNowhere)) waiting.pushBack(flowOut);
}

void Sender::endPass(StreamAdapter& adapter, FlowOut& flowOut) {
  FlowOut::Pass const ended = std::exchange(flowOut.pass_, {});
  if (!ended.spoiled) adapter.keptPassWritten();
  // The record ends every open transaction, which would delete the members not yet sent again.
  if (Binding* const binding = demuxer_.binding(adapter);
      binding && binding->owesSync && !ended.spoiled) {
    // A relay's copy is whole only once its own first sync is through.
    if (isWritingChildren(flowOut) || isPartial(adapter)) {
      scheduled_.pushBack(flowOut);  // Its next turn comes after theirs.
      return;
    }
    writeSyncMode(adapter, StreamAdapter::SyncMode::Synchronised);
    binding->owesSync = false;
    adapter.echoesPeer_ = false;
  }
  if (!ended.earnedAnother) adapter.flowOutDel();
}

// They take their turns in order, so the first that still writes is most often the first left.
bool Sender::isWritingChildren(FlowOut& flowOut) const {
  std::vector<EntityId>& children = flowOut.children_;
  children.erase(children.begin(),
                 std::ranges::find_if(children, [&](EntityId id) { return isWriting(id); }));
  return !children.empty();
}

// One that has failed has no flow-out until the next flush makes it one.
bool Sender::isWriting(EntityId id) const noexcept {
  StreamAdapter const* const adapter = demuxer_.reactor(id);
  if (!adapter) return false;
  if (adapter->flowOut()) return true;
  for (Binding const& failed : resends_) {
    if (failed.id == id) return true;
  }
  return false;
}

void Sender::errorIs(StreamAdapter& adapter, std::exception_ptr const& error) noexcept {
  if (!error_) error_ = error;
  recover(adapter, error);
}

// The error may be a lack of memory, so the new flow-out is left for the next flush to make.
void Sender::recover(StreamAdapter& adapter, std::exception_ptr const& error) noexcept {
  Binding* const binding = demuxer_.binding(adapter);
  if (binding && !isReadOnlyRefusal(error)) resends_.pushBack(*binding);
}

void Sender::shutDown() noexcept {
  while (Binding* const failed = resends_.front()) demuxer_.bound_.pushBack(*failed);
  scheduled_.clear();
}

}  // namespace Kel::NboAttrLog

namespace Kel {

bool StreamAdapter::owesSyncOfPartialCopy() const noexcept {
  NboAttrLog::Demuxer* const demuxer = streamDemuxer();
  NboAttrLog::Demuxer::Binding const* const binding = demuxer ? demuxer->binding(*this) : nullptr;
  return binding && binding->owesSync && NboAttrLog::isPartial(*this);
}

}  // namespace Kel
