/*
 * Decides whether a change is written at once or left to a flow-out, and keeps track of changes
 * made during a first sync. A writer that may not write now gets a flow-out scheduled, and its
 * caller then sets the dirty bit. A record that names an entity without an id takes the same path,
 * with the retry flag added.
 */
#include <selvane/attrlog_out/Gate.h>

#include <kel/attrlog/Demuxer.h>
#include <selvane/types/Tables.h>

namespace Inventory {

bool holdsChange(Kel::NboAttrLog::Demuxer::FirstSyncChanges const& changes, Kel::AttributeId id,
                 Kel::Name const& key) {
  // An entry for every attribute, under an empty key, matches whatever number and key are asked
  // for.
  return changes.contains({id, key}) || changes.contains({Kel::NboAttrLog::kEveryAttribute, {}});
}

void noteChange(Kel::NboAttrLog::Demuxer& demuxer, StateAdapter const& adapter, Kel::AttributeId id,
                Kel::Name const& key) {
  if (auto* const changes = demuxer.firstSyncToNote(adapter)) changes->emplace(id, key);
}

std::size_t keptChangesBound(Kel::Entity const& entity) {
  std::size_t parts = 0;
  forEachType([&]<class Type>(std::type_identity<Type>) {
    // Only an exact type match makes the cast below valid. An entity whose type is not in the
    // tables gets the bound 0.
    if (entity.fwkType() != Type::_fwkType()) return;
    auto const& typed = static_cast<Type const&>(entity);
    anyRow<Type>([&]<class Row>(Row const& row) {
      ++parts;
      if constexpr (Collection<Row>) parts += (typed.*row.field).size();
      return false;
    });
  });
  // Five attributes, one of them a collection of three members, make 8 parts and a bound of 16.
  return 2 * parts;
}

void scheduleFlowOut(StateAdapter& adapter) {
  if (auto* const demuxer = adapter.streamDemuxer()) {
    demuxer->createFlowOut(&adapter, {}, false, Kel::NboAttrLog::kFromNoAttribute);
  }
}

bool decidesToWrite(StateAdapter& adapter, Kel::AttributeId id) {
  Kel_BitSet const flags = adapter.kel_bitSet();
  // A flush is already emptying the flow-out, so its writers do not ask for room here or schedule
  // another.
  if (flags.bit(Kel_BitSet::HandlingFlowOut)) return true;
  if (adapter.nboAttrLogOut()->hasSufficientBuffer() && !flags.bit(Kel_BitSet::ForcedDeferral)) {
    return true;
  }
  scheduleFlowOut(adapter);
  // Without a demuxer nothing was scheduled, so there may still be no flow-out.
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
  // The other data bits must survive. The flag lasts until the next flush begins, and makes this
  // one stop at the attribute it is visiting.
  flowOut->kelDataBitsIs(flowOut->kelDataBits() | Kel::NboAttrLog::FlowOut::kRetry);
}

}  // namespace Inventory
