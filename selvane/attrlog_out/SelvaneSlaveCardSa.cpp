/*
 * Sends the attributes that SelvaneSlaveCard adds to those of SelvaneCardBase. The on-methods pass
 * a row of Attr to write, and the row's type selects the overload, so the kind of record is
 * settled where the row is declared. Collections can also be swept as a whole; a sweep that has to
 * stop leaves a bookmark in the flow-out and resumes there later. The three domains and the
 * members of fpgaCrcCriticalPin have state adapters of their own, which are attached and detached
 * here. Work that has to wait is kept as dirty bits in the flow-out.
 */
#include <selvane/attrlog_out/SelvaneSlaveCardSa.h>

#include <selvane/attrlog_out/Sweep.h>

namespace Inventory {

namespace {
using Self = SelvaneSlaveCard;
using Sa = Self::KelNboAttrLogSa;
using Dirty = Sa::FlowOut::KelDirtyBitSet1;
}  // namespace

Kel::Ptr<StateAdapter> Self::kelNboAttrLogSaIs(Kel_BitSet flags, unsigned syncMode,
                                               Kel::Ptr<Kel::NboAttrLog::Out> const& out,
                                               Kel::PtrInterface* msgChannel) {
  return Kel::findOrCreateAdapter<Sa>(*this, flags, syncMode, out, msgChannel);
}

Sa::KelNboAttrLogSa(Kel_BitSet flags, Kel::Ptr<SelvaneSlaveCard> const& entity, unsigned syncMode,
                    Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel)
    : AdapterLevel(flags, entity, syncMode, out, msgChannel) {
  // Runs after the AdapterLevel base is complete. While this body runs, a virtual call reaches the
  // overrides of this level at most, not those of a class derived from it.
  startLevel(entity);
}

// Only the row is passed, not a value: write reads what the card holds at the time of the call.
// Several changes in quick succession may therefore be sent with the latest state rather than one
// by one.
void Sa::onStandbyDomain() { write(*this, Attr::standbyDomain); }

void Sa::onDaughterDomain() { write(*this, Attr::daughterDomain); }

void Sa::onMainPowerDomain() { write(*this, Attr::mainPowerDomain); }

// Looks up what the collection holds under key now, so the same call serves for an added, a
// replaced and a removed member. If nothing is found, a deletion record goes out, which carries
// the negated attribute number and the key: for a row numbered 130 it would be -130.
void Sa::onPowerController(Kel::Name key) { write(*this, Attr::powerController, key); }

void Sa::onPointOfLoad(Kel::Name key) { write(*this, Attr::pointOfLoad, key); }

void Sa::onPinPowerGood() { write(*this, Attr::pinPowerGood); }

void Sa::onPinTempAlert() { write(*this, Attr::pinTempAlert); }

void Sa::onPinClkReset() { write(*this, Attr::pinClkReset); }

void Sa::onPinFpgaReset() { write(*this, Attr::pinFpgaReset); }

void Sa::onPinEcbPrimaryOn() { write(*this, Attr::pinEcbPrimaryOn); }

void Sa::onPinPort1Upstream() { write(*this, Attr::pinPort1Upstream); }

void Sa::onPinPcieReset() { write(*this, Attr::pinPcieReset); }

void Sa::onPinPcieFatalErr() { write(*this, Attr::pinPcieFatalErr); }

void Sa::onPinFpgaProgram() { write(*this, Attr::pinFpgaProgram); }

void Sa::onPinEjectorClosed() { write(*this, Attr::pinEjectorClosed); }

void Sa::onPinDpmAlert() { write(*this, Attr::pinDpmAlert); }

void Sa::onPinSmbusEnable() { write(*this, Attr::pinSmbusEnable); }

void Sa::onPinPowerCycle() { write(*this, Attr::pinPowerCycle); }

void Sa::onZcmPciHotpluggable() { write(*this, Attr::zcmPciHotpluggable); }

// Unlike powerController, this collection has members with state adapters of their own, so the
// change goes through the writer for children and not through the one that sends just an id.
void Sa::onFpgaCrcCriticalPin(Kel::Name key) { write(*this, Attr::fpgaCrcCriticalPin, key); }

void Sa::onPciFpga(Kel::Name key) { write(*this, Attr::pciFpga, key); }

void Sa::onPartialReconfig(Kel::Name key) { write(*this, Attr::partialReconfig, key); }

Kel::Ptr<Sa::FlowOut> Sa::flowOut() const {
  // The cast is unchecked: it relies on the flow-out of this adapter having been created as this
  // class's FlowOut or one derived from it. A null pointer stays null through the cast.
  return static_cast<FlowOut*>(StreamAdapter::flowOut().get());
}

Kel::Ptr<StandbyDomain::KelNboAttrLogSa> Sa::standbyDomainNboAttrLogAdapterIs(
    Kel_BitSet flags, Kel::Ptr<StandbyDomain> const& child, unsigned syncMode,
    Kel::Ptr<Kel::NboAttrLog::Out> const& /*out*/, Kel::PtrInterface* msgChannel) {
  // The output parameter is left unnamed because it is not used; announceChild gets this adapter
  // and the row instead. The row must be the one that holds the child, since it is what ties the
  // child to its attribute.
  return announceChild(*this, Attr::standbyDomain, flags, child, syncMode, msgChannel);
}

Kel::Ptr<StandbyDomain::KelNboAttrLogSa> Sa::standbyDomainNboAttrLogAdapterDel(
    Kel::Ptr<StandbyDomain> const& child) {
  // Takes no row, in contrast to announceChild: the child alone has to identify what is to be
  // detached.
  return detachChild(*this, child);
}

Kel::Ptr<DaughterDomain::KelNboAttrLogSa> Sa::daughterDomainNboAttrLogAdapterIs(
    Kel_BitSet flags, Kel::Ptr<DaughterDomain> const& child, unsigned syncMode,
    Kel::Ptr<Kel::NboAttrLog::Out> const& /*out*/, Kel::PtrInterface* msgChannel) {
  return announceChild(*this, Attr::daughterDomain, flags, child, syncMode, msgChannel);
}

Kel::Ptr<DaughterDomain::KelNboAttrLogSa> Sa::daughterDomainNboAttrLogAdapterDel(
    Kel::Ptr<DaughterDomain> const& child) {
  return detachChild(*this, child);
}

Kel::Ptr<MainPowerDomain::KelNboAttrLogSa> Sa::mainPowerDomainNboAttrLogAdapterIs(
    Kel_BitSet flags, Kel::Ptr<MainPowerDomain> const& child, unsigned syncMode,
    Kel::Ptr<Kel::NboAttrLog::Out> const& /*out*/, Kel::PtrInterface* msgChannel) {
  return announceChild(*this, Attr::mainPowerDomain, flags, child, syncMode, msgChannel);
}

Kel::Ptr<MainPowerDomain::KelNboAttrLogSa> Sa::mainPowerDomainNboAttrLogAdapterDel(
    Kel::Ptr<MainPowerDomain> const& child) {
  return detachChild(*this, child);
}

void Sa::kelHandlePowerControllerSerializeSing(Kel::Name const& key,
                                               Kel::Ptr<PowerController> const& member) {
  // Writes the member it is given without looking it up, in contrast to onPowerController. A null
  // member is written as a deletion of key, so a caller must not pass null for a member that still
  // exists.
  writeMember(*this, Attr::powerController, key, member.get());
}

bool Sa::kelHandlePowerControllerSerializeColl() {
  // False means that the sweep was suspended or held off. True does not mean that nothing is left:
  // a sweep that reached the end but may have missed changes also returns true, with the
  // collection marked dirty again if there is a flow-out. A silent adapter returns true without
  // having written a record.
  return sweepOrDefer(*this, Attr::powerController);
}

void Sa::kelHandlePointOfLoadSerializeSing(Kel::Name const& key,
                                           Kel::Ptr<PowerController> const& member) {
  writeMember(*this, Attr::pointOfLoad, key, member.get());
}

// Has the same member type as powerController but a row of its own. The flow-out gives up its
// bookmark to whichever collection asks first, so a sweep of one that finds the bookmark of the
// other drops it and begins from the first member.
bool Sa::kelHandlePointOfLoadSerializeColl() { return sweepOrDefer(*this, Attr::pointOfLoad); }

void Sa::kelHandleFpgaCrcCriticalPinSerializeSing(Kel::Name const& key,
                                                  Kel::Ptr<FpgaPin> const& member) {
  writeMember(*this, Attr::fpgaCrcCriticalPin, key, member.get());
}

bool Sa::kelHandleFpgaCrcCriticalPinSerializeColl() {
  // The sweep ends with a marker at which the peer deletes the members it did not hear of. A
  // member that cannot be written must therefore stop the sweep, never be skipped.
  return sweepOrDefer(*this, Attr::fpgaCrcCriticalPin);
}

Kel::Ptr<FpgaPin::KelNboAttrLogSa> Sa::fpgaCrcCriticalPinNboAttrLogAdapterIs(
    Kel_BitSet flags, Kel::Ptr<FpgaPin> const& child, unsigned syncMode,
    Kel::Ptr<Kel::NboAttrLog::Out> const& /*out*/, Kel::PtrInterface* msgChannel) {
  return announceChild(*this, Attr::fpgaCrcCriticalPin, flags, child, syncMode, msgChannel);
}

Kel::Ptr<FpgaPin::KelNboAttrLogSa> Sa::fpgaCrcCriticalPinNboAttrLogAdapterDel(
    Kel::Ptr<FpgaPin> const& child) {
  return detachChild(*this, child);
}

void Sa::kelHandlePciFpgaSerializeSing(Kel::Name const& key, Kel::Ptr<PciFpga> const& member) {
  // The key matters only if member is null; otherwise the record carries the member's id and the
  // key is not written.
  writeMember(*this, Attr::pciFpga, key, member.get());
}

bool Sa::kelHandlePciFpgaSerializeColl() { return sweepOrDefer(*this, Attr::pciFpga); }

void Sa::kelHandlePartialReconfigSerializeSing(Kel::Name const& key,
                                               Kel::Ptr<XilinxPartialReconfig> const& member) {
  writeMember(*this, Attr::partialReconfig, key, member.get());
}

bool Sa::kelHandlePartialReconfigSerializeColl() {
  return sweepOrDefer(*this, Attr::partialReconfig);
}

Sa::FlowOut::FlowOut(Kel::Ptr<Kel::NboAttrLog::Out> const& out,
                     Kel::Ptr<Kel::Entity::KelNboAttrLogSa> const& adapter,
                     Kel::ConnectDesc const& desc, bool flag, Kel::AttributeId start)
    : SelvaneCardBase::KelNboAttrLogSa::FlowOut(out, adapter, desc, flag, start) {
  // Marks the attributes of this level only; the base constructor got the same start for its own.
  // The bound is inclusive: an attribute numbered 130 is dirty for a start of 130, but not for
  // 131.
  markFrom<Self>(dirty_, start);
}

bool Sa::FlowOut::hasDirtyAttributes() const {
  // The base is asked first, and dirty_ is read only if nothing is pending there. Both halves are
  // needed, since the bits of one level say nothing about another.
  return SelvaneCardBase::KelNboAttrLogSa::FlowOut::hasDirtyAttributes() || dirty_.value() != 0;
}

// The bit is derived from the row here and in the setters below, so none of them holds a bit
// number that would have to follow a change of the attribute table.
void Dirty::kelIsStandbyDomainDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::standbyDomain), dirty); }
void Dirty::kelIsDaughterDomainDirtyIs(bool dirty) {
  bitIs(dirtyBitOf(Attr::daughterDomain), dirty);
}
void Dirty::kelIsMainPowerDomainDirtyIs(bool dirty) {
  bitIs(dirtyBitOf(Attr::mainPowerDomain), dirty);
}
// One bit stands for the whole collection and no key is kept with it. Once it is set, the record
// of which member changed is gone, and the collection has to be swept.
void Dirty::kelIsPowerControllerDirtyIs(bool dirty) {
  bitIs(dirtyBitOf(Attr::powerController), dirty);
}
void Dirty::kelIsPointOfLoadDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::pointOfLoad), dirty); }
void Dirty::kelIsPinPowerGoodDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::pinPowerGood), dirty); }
void Dirty::kelIsPinTempAlertDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::pinTempAlert), dirty); }
void Dirty::kelIsPinClkResetDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::pinClkReset), dirty); }
void Dirty::kelIsPinFpgaResetDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::pinFpgaReset), dirty); }
void Dirty::kelIsPinEcbPrimaryOnDirtyIs(bool dirty) {
  bitIs(dirtyBitOf(Attr::pinEcbPrimaryOn), dirty);
}
void Dirty::kelIsPinPort1UpstreamDirtyIs(bool dirty) {
  bitIs(dirtyBitOf(Attr::pinPort1Upstream), dirty);
}
void Dirty::kelIsPinPcieResetDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::pinPcieReset), dirty); }
void Dirty::kelIsPinPcieFatalErrDirtyIs(bool dirty) {
  bitIs(dirtyBitOf(Attr::pinPcieFatalErr), dirty);
}
void Dirty::kelIsPinFpgaProgramDirtyIs(bool dirty) {
  bitIs(dirtyBitOf(Attr::pinFpgaProgram), dirty);
}
void Dirty::kelIsPinEjectorClosedDirtyIs(bool dirty) {
  bitIs(dirtyBitOf(Attr::pinEjectorClosed), dirty);
}
void Dirty::kelIsPinDpmAlertDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::pinDpmAlert), dirty); }
void Dirty::kelIsPinSmbusEnableDirtyIs(bool dirty) {
  bitIs(dirtyBitOf(Attr::pinSmbusEnable), dirty);
}
void Dirty::kelIsPinPowerCycleDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::pinPowerCycle), dirty); }
void Dirty::kelIsZcmPciHotpluggableDirtyIs(bool dirty) {
  bitIs(dirtyBitOf(Attr::zcmPciHotpluggable), dirty);
}
void Dirty::kelIsFpgaCrcCriticalPinDirtyIs(bool dirty) {
  bitIs(dirtyBitOf(Attr::fpgaCrcCriticalPin), dirty);
}
void Dirty::kelIsPciFpgaDirtyIs(bool dirty) { bitIs(dirtyBitOf(Attr::pciFpga), dirty); }
void Dirty::kelIsPartialReconfigDirtyIs(bool dirty) {
  bitIs(dirtyBitOf(Attr::partialReconfig), dirty);
}

}  // namespace Inventory
