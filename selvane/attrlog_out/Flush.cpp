/*
 * Starts a flush, and decides after each visited attribute whether it goes on, ends with 0 or
 * resumes later.
 */
#include <selvane/attrlog_out/Flush.h>

namespace Inventory {

using Kel::NboAttrLog::FlowOut;

void beginFlush(StateAdapter& adapter, FlowOut& flowOut) {
  flowOut.kelDataBitsIs(flowOut.kelDataBits() & ~FlowOut::kRetry);
  for (auto id = flowOut.pendingAbortIterator(); id; ++id) {
    adapter.sendTransactionMarker(*id, TransactionType::Abort, 0);
    flowOut.pendingAbortDel(*id);
  }
}

std::optional<Kel::AttributeId> stopAfter(StateAdapter const& adapter, FlowOut& flowOut,
                                          std::span<Kel::AttributeId const> ids, bool isCollection,
                                          bool done) {
  Kel::AttributeId const visited = ids[0];
  // A plain attribute counts as done even if its writer asked for a retry, so the flag comes
  // before `done`.
  if (flowOut.mustRetry()) return visited;
  if (ids.size() == 1) return done ? 0 : visited;
  if (adapter.continueFlowOut()) {
    if (!done) flowOut.spoilPass();  // The sweep was held off, and is left behind.
    return std::nullopt;
  }
  if (!done) return visited;
  // With 4 and 5 left, a finished 4 resumes at 5, or ends the pass if it is a collection and
  // nothing is dirty.
  return isCollection && !flowOut.hasDirtyAttributes() ? 0 : ids[1];
}

}  // namespace Inventory
