/*
 * Sends one card's own attributes, a plain one and two collections of buses, to one output. A
 * change arrives at a writer, which hands its table row to the shared templates; the gate there
 * ignores it, writes it or leaves a dirty bit in the flow-out. A later flush runs the plain
 * attribute's writer again and sweeps the collections that are dirty. The buses have adapters of
 * their own, which are announced and detached through this one.
 */
#include <selvane/attrlog_out/SelvaneCardBaseSa.h>

#include <selvane/attrlog_out/Sweep.h>

namespace Inventory {

namespace {
using Self = SelvaneCardBase;
using Sa = Self::KelNboAttrLogSa;
using Dirty = Sa::FlowOut::KelDirtyBitSet0;
}  // namespace

Kel::Ptr<StateAdapter> Self::kelNboAttrLogSaIs(Kel_BitSet flags, unsigned syncMode,
                                               Kel::Ptr<Kel::NboAttrLog::Out> const& out,
                                               Kel::PtrInterface* msgChannel) {
  return Kel::findOrCreateAdapter<Sa>(*this, flags, syncMode, out, msgChannel);
}

Sa::KelNboAttrLogSa(Kel_BitSet flags, Kel::Ptr<SelvaneCardBase> const& entity, unsigned syncMode,
                    Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel)
    : AdapterLevel(Listening::ThroughRelay, flags, syncMode, out, msgChannel) {
  // This belongs in the constructor's body, after the base levels are built, since it uses the
  // adapter's flow-out, demuxer and sync mode.
  startLevel(entity);
}

void Sa::onIsNondestructing() { write(*this, Attr::isNondestructing); }

void Sa::onSmbus(Kel::Name key) { write(*this, Attr::smbus, key); }

void Sa::onMdioBus(Kel::Name key) { write(*this, Attr::mdioBus, key); }

Kel::Ptr<Sa::FlowOut> Sa::flowOut() const {
  return static_cast<FlowOut*>(StreamAdapter::flowOut().get());
}

void Sa::kelHandleSmbusSerializeSing(Kel::Name const& key, Kel::Ptr<Smbus::Bus> const& member) {
  writeMember(*this, Attr::smbus, key, member.get());
}

bool Sa::kelHandleSmbusSerializeColl() { return sweepOrDefer(*this, Attr::smbus); }

Kel::Ptr<Smbus::Bus::KelNboAttrLogSa> Sa::smbusNboAttrLogAdapterIs(
    Kel_BitSet flags, Kel::Ptr<Smbus::Bus> const& child, unsigned syncMode,
    Kel::Ptr<Kel::NboAttrLog::Out> const& /*out*/, Kel::PtrInterface* msgChannel) {
  // The `out` argument is ignored: a caller cannot place the child on an output other than this
  // adapter's.
  return announceChild(*this, Attr::smbus, flags, child, syncMode, msgChannel);
}

Kel::Ptr<Smbus::Bus::KelNboAttrLogSa> Sa::smbusNboAttrLogAdapterDel(
    Kel::Ptr<Smbus::Bus> const& child) {
  return detachChild(*this, child);
}

void Sa::kelHandleMdioBusSerializeSing(Kel::Name const& key, Kel::Ptr<Mdio::Bus> const& member) {
  writeMember(*this, Attr::mdioBus, key, member.get());
}

bool Sa::kelHandleMdioBusSerializeColl() { return sweepOrDefer(*this, Attr::mdioBus); }

Kel::Ptr<Mdio::Bus::KelNboAttrLogSa> Sa::mdioBusNboAttrLogAdapterIs(
    Kel_BitSet flags, Kel::Ptr<Mdio::Bus> const& child, unsigned syncMode,
    Kel::Ptr<Kel::NboAttrLog::Out> const& /*out*/, Kel::PtrInterface* msgChannel) {
  return announceChild(*this, Attr::mdioBus, flags, child, syncMode, msgChannel);
}

Kel::Ptr<Mdio::Bus::KelNboAttrLogSa> Sa::mdioBusNboAttrLogAdapterDel(
    Kel::Ptr<Mdio::Bus> const& child) {
  return detachChild(*this, child);
}

Sa::FlowOut::FlowOut(Kel::Ptr<Kel::NboAttrLog::Out> const& /*out*/,
                     Kel::Ptr<Kel::Entity::KelNboAttrLogSa> const& adapter,
                     Kel::ConnectDesc const& /*desc*/, bool /*flag*/, Kel::AttributeId start)
    : Kel::NboAttrLog::FlowOut(adapter) {
  // If the level's logged numbers were 10, 11 and 14, a `start` of 11 would set bits 1 and 2,
  // which is the value 6.
  markFrom<Self>(dirty_, start);
}

bool Sa::FlowOut::hasDirtyAttributes() const {
  // A flush ends early after a finished collection if this is false, so leaving out a level would
  // strand its changes.
  return Kel::NboAttrLog::FlowOut::hasDirtyAttributes() || dirty_.value() != 0;
}

void Dirty::kelIsIsNondestructingDirtyIs(bool dirty) {
  // The bit is the attribute's rank among the level's logged numbers, not its number. The flush
  // uses the same rank to find what is left of the level.
  bitIs(dirtyBitOf(Attr::isNondestructing), dirty);
}
// One bit stands for the whole collection, whichever member changed. Clearing it after writing a
// single member would lose the others that are pending; only a finished sweep may do so.
void Dirty::kelIsSmbusDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::smbus), dirty); }
void Dirty::kelIsMdioBusDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::mdioBus), dirty); }

}  // namespace Inventory
