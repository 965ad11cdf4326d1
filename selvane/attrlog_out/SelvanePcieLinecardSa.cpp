#include <selvane/attrlog_out/SelvanePcieLinecardSa.h>

#include <selvane/attrlog_out/Flush.h>
#include <selvane/attrlog_out/Lifecycle.h>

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

SelvanePcieLinecard::KelNboAttrLogSa::KelNboAttrLogSa(Kel_BitSet flags,
                                                      Kel::Ptr<SelvanePcieLinecard> const& entity,
                                                      unsigned syncMode,
                                                      Kel::Ptr<Kel::NboAttrLog::Out> const& out,
                                                      Kel::PtrInterface* msgChannel)
    : SelvaneSlaveCard::KelNboAttrLogSa(flags, entity, syncMode, out, msgChannel) {
  relayIs(KelNboAttrLogSaAdapter_Is(entity, this));
  startLevel<Self>(*this);
}

Kel::AttributeId Sa::handleAttrFlowOut(Kel::AttributeId start) { return flush<Self>(*this, start); }

void Sa::freeResyncState(Kel::Ptr<Kel::NboAttrLog::FlowOut> const& flowOut) {
  forgetSweep<Self>(flowOut);
}

void Sa::kelInstantiateSerialize() { announceChildren<Self>(*this); }

void Sa::doSerializeOrphan() { writeOrphan<Self>(*this); }

Kel::Ptr<Kel::NboAttrLog::FlowOut> Sa::flowOutIs(Kel::Ptr<Kel::NboAttrLog::Out> const& out,
                                                 Kel::ConnectDesc const& desc, bool flag,
                                                 Kel::AttributeId start) {
  return Kel::makePtr<FlowOut>(out, this, desc, flag, start);
}

void Sa::doNotification(Kel::AttributeId id, void* key) { writeByNumber<Self>(*this, id, key); }

void Sa::syncModeIs(SyncMode mode) { changeSyncMode<Self>(*this, mode); }

void Sa::doRemountSelf(Kel::Ptr<Kel::NboAttrLog::Out> const& out) { remount<Self>(*this, out); }

void Sa::onMinAddr() { write(*this, Attr::minAddr); }

void Sa::onMaxAddr() { write(*this, Attr::maxAddr); }

Kel::Ptr<Sa::FlowOut> Sa::flowOut() const {
  return static_cast<FlowOut*>(StreamAdapter::flowOut().get());
}

Sa::FlowOut::FlowOut(Kel::Ptr<Kel::NboAttrLog::Out> const& out,
                     Kel::Ptr<Kel::Entity::KelNboAttrLogSa> const& adapter,
                     Kel::ConnectDesc const& desc, bool flag, Kel::AttributeId start)
    : SelvaneSlaveCard::KelNboAttrLogSa::FlowOut(out, adapter, desc, flag, start) {
  markFrom<Self>(dirty_, start);
}

bool Sa::FlowOut::hasDirtyAttributes() const {
  return SelvaneSlaveCard::KelNboAttrLogSa::FlowOut::hasDirtyAttributes() || dirty_.value() != 0;
}

void Dirty::kelIsMinAddrDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::minAddr), dirty); }
void Dirty::kelIsMaxAddrDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::maxAddr), dirty); }

}  // namespace Inventory
