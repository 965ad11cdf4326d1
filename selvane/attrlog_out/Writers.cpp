/*
 * Writes the two records shared by collections of references: the id of a target, and the deletion
 * of a key.
 */
#include <selvane/attrlog_out/Writers.h>

namespace Inventory {

using Kel::NboAttrLog::kPayloadFields;

void writeReferenceRecord(StateAdapter& adapter, Kel::AttributeId id, Kel::Entity* target) {
  auto const& out = adapter.nboAttrLogOut();
  repeatIfDiscarded([&] {
    // Asked for inside the lambda, so a repeat obtains the id afresh. A null target becomes id 0.
    Kel::EntityId const targetId(target ? target->entityId(out, false, true, true) : 0);
    writeRecord(*out, {adapter.entityId(), id, kPayloadFields}, targetId);
  });
}

void writeDeletionRecord(StateAdapter& adapter, Kel::AttributeId id, Kel::Name const& key) {
  // The minus sign marks the deletion: attribute 130 is written as -130.
  writeRecord(*adapter.nboAttrLogOut(), {adapter.entityId(), -id, kPayloadFields}, key);
}

}  // namespace Inventory
