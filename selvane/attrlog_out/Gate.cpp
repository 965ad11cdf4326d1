#include <selvane/attrlog_out/Gate.h>

#include <kel/attrlog/Demuxer.h>

namespace Inventory {

bool holdsChange(Kel::NboAttrLog::Demuxer::FirstSyncChanges const& changes, Kel::AttributeId id,
                 Kel::Name const& key) {
  return changes.contains({id, key});
}

void noteChange(Kel::NboAttrLog::Demuxer& demuxer, StateAdapter const& adapter, Kel::AttributeId id,
                Kel::Name const& key) {
  if (auto* const changes = demuxer.firstSyncToNote(adapter)) changes->emplace(id, key);
}

void scheduleFlowOut(StateAdapter& adapter) {
  if (auto* const demuxer = adapter.streamDemuxer()) {
    demuxer->createFlowOut(&adapter, {}, false, Kel::NboAttrLog::kFromNoAttribute);
  }
}

bool decidesToWrite(StateAdapter& adapter, Kel::AttributeId id) {
  Kel_BitSet const flags = adapter.kel_bitSet();
  if (flags.bit(Kel_BitSet::HandlingFlowOut)) return true;
  if (adapter.nboAttrLogOut()->hasSufficientBuffer() && !flags.bit(Kel_BitSet::ForcedDeferral)) {
    return true;
  }
  scheduleFlowOut(adapter);
  if (adapter.flowOut()) adapter.flowOut()->attrIdIs(id);
  return false;
}

void retryLater(StateAdapter& adapter, Kel::AttributeId id) {
  auto const& flowOut = adapter.flowOut();
  if (!flowOut) {
    scheduleFlowOut(adapter);
    if (!flowOut) return;
    flowOut->attrIdIs(id);
  }
  flowOut->kelDataBitsIs(flowOut->kelDataBits() | Kel::NboAttrLog::FlowOut::kRetry);
}

}  // namespace Inventory
