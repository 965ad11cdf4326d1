#include <selvane/attrlog_out/Sweep.h>

namespace Inventory {

std::optional<Kel::NboAttrLog::FlowOut::Bookmark> resumeOrBegin(StateAdapter& adapter,
                                                                Kel::AttributeId id) {
  // A collection that loses its bookmark here is still dirty, and will start afresh.
  auto bookmark = kelFlowOutBookmarkDeq(*adapter.flowOut());
  if (bookmark && bookmark->collection == id) return bookmark;
  adapter.sendTransactionMarker(id, TransactionType::Begin, 0);
  return std::nullopt;
}

}  // namespace Inventory
