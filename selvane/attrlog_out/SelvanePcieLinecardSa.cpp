/*
 * Sends the two address attributes that this class adds to those of SelvaneSlaveCard. A change
 * arrives at an on-method, which hands the attribute's row to write; what has to wait is
 * remembered as a dirty bit in the flow-out. The flow-out is layered by class: the level here
 * keeps bits for its own two attributes and relies on the SelvaneSlaveCard level for the rest.
 */
#include <selvane/attrlog_out/SelvanePcieLinecardSa.h>

#include <selvane/attrlog_out/Sweep.h>

namespace Inventory {

namespace {
using Self = SelvanePcieLinecard;
using Sa = Self::KelNboAttrLogSa;
using Dirty = Sa::FlowOut::KelDirtyBitSet2;
}  // namespace

Kel::Ptr<StateAdapter> Self::kelNboAttrLogSaIs(Kel_BitSet flags, unsigned syncMode,
                                               Kel::Ptr<Kel::NboAttrLog::Out> const& out,
                                               Kel::PtrInterface* msgChannel) {
  return Kel::findOrCreateAdapter<Sa>(*this, flags, syncMode, out, msgChannel);
}

Sa::KelNboAttrLogSa(Kel_BitSet flags, Kel::Ptr<SelvanePcieLinecard> const& entity,
                    unsigned syncMode, Kel::Ptr<Kel::NboAttrLog::Out> const& out,
                    Kel::PtrInterface* msgChannel)
    : AdapterLevel(flags, entity, syncMode, out, msgChannel) {
  startLevel(entity);
}

void Sa::onMinAddr() { write(*this, Attr::minAddr); }

void Sa::onMaxAddr() { write(*this, Attr::maxAddr); }

Kel::Ptr<Sa::FlowOut> Sa::flowOut() const {
  return static_cast<FlowOut*>(StreamAdapter::flowOut().get());
}

Sa::FlowOut::FlowOut(Kel::Ptr<Kel::NboAttrLog::Out> const& out,
                     Kel::Ptr<Kel::Entity::KelNboAttrLogSa> const& adapter,
                     Kel::ConnectDesc const& desc, bool flag, Kel::AttributeId start)
    : SelvaneSlaveCard::KelNboAttrLogSa::FlowOut(out, adapter, desc, flag, start) {
  // The base constructor has already received the same start, so this call deals only with the
  // attributes of this level.
  markFrom<Self>(dirty_, start);
}

bool Sa::FlowOut::hasDirtyAttributes() const {
  // dirty_ knows nothing of the inherited attributes, so without the call to the base their
  // pending changes would go unreported.
  return SelvaneSlaveCard::KelNboAttrLogSa::FlowOut::hasDirtyAttributes() || dirty_.value() != 0;
}

void Dirty::kelIsMinAddrDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::minAddr), dirty); }
void Dirty::kelIsMaxAddrDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::maxAddr), dirty); }

}  // namespace Inventory
