/*
 * Connects a pin's one attribute of its own to the shared write and flush templates, and keeps the
 * dirty word that tells a flush whether that attribute still has to be written.
 */
#include <selvane/attrlog_out/FpgaPinSa.h>

#include <selvane/attrlog_out/Sweep.h>

namespace Inventory {

namespace {
using Self = FpgaPin;
using Sa = Self::KelNboAttrLogSa;
using Dirty = Sa::FlowOut::KelDirtyBitSet0;
}  // namespace

Kel::Ptr<StateAdapter> Self::kelNboAttrLogSaIs(Kel_BitSet flags, unsigned syncMode,
                                               Kel::Ptr<Kel::NboAttrLog::Out> const& out,
                                               Kel::PtrInterface* msgChannel) {
  return Kel::findOrCreateAdapter<Sa>(*this, flags, syncMode, out, msgChannel);
}

Sa::KelNboAttrLogSa(Kel_BitSet flags, Kel::Ptr<FpgaPin> const& entity, unsigned syncMode,
                    Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel)
    : AdapterLevel(Listening::ThroughRelay, flags, syncMode, out, msgChannel) {
  startLevel(entity);
}

void Sa::onIsNondestructing() { write(*this, Attr::isNondestructing); }

Kel::Ptr<Sa::FlowOut> Sa::flowOut() const {
  // The cast is unchecked: it relies on the stream adapter holding a flow-out of this class or of
  // a derived one. A null pointer stays null.
  return static_cast<FlowOut*>(StreamAdapter::flowOut().get());
}

Sa::FlowOut::FlowOut(Kel::Ptr<Kel::NboAttrLog::Out> const& /*out*/,
                     Kel::Ptr<Kel::Entity::KelNboAttrLogSa> const& adapter,
                     Kel::ConnectDesc const& /*desc*/, bool /*flag*/, Kel::AttributeId start)
    : Kel::NboAttrLog::FlowOut(adapter) {
  // A `start` from 0 up to the attribute's number sets its bit. A higher or a negative one leaves
  // the word clear.
  markFrom<Self>(dirty_, start);
}

bool Sa::FlowOut::hasDirtyAttributes() const {
  // The base is asked too, because this word covers only the attributes that the class itself
  // declares.
  return Kel::NboAttrLog::FlowOut::hasDirtyAttributes() || dirty_.value() != 0;
}

void Dirty::kelIsIsNondestructingDirtyIs(bool dirty) {
  bitIs(dirtyBitOf(Attr::isNondestructing), dirty);
}

}  // namespace Inventory
