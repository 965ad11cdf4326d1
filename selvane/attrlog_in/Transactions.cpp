#include <selvane/attrlog_in/Transactions.h>

#include <kel/attrlog/Demuxer.h>

namespace Inventory {

void admitMarker(StateAdapter& adapter, Kel::AttributeId id, TransactionType type) {
  // While a record is being applied the marker comes from its sync mode, which has been checked.
  if (!adapter.kel_bitSet().isActive()) adapter.refuseReadOnlyProxy(id);

  auto* const demuxer = adapter.streamDemuxer();
  if (!demuxer) return;
  if (auto* const flowIn = demuxer->flowIn(adapter.entityId())) {
    if (type == TransactionType::End && flowIn->aid() == id) flowIn->handlingTransactionIs(true);
  } else if (type == TransactionType::Begin &&
             !adapter.kel_bitSet().bit(Kel::Kel_BitSet::ChangingSyncMode)) {
    demuxer->flowInIs(adapter.entityId()).aidIs(id);
  }
}

}  // namespace Inventory
