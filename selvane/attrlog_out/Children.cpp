/*
 * Connects owned children to the output of their owner, in both directions. While a record is
 * being applied, `writeChild` has `bindChild` give the child's adapter the id that the peer sent.
 * Otherwise it announces the child, and `noteChildAsNewer` carries the owner's note of the change
 * over to it. The descriptors reach the same announcement through `attachChild`, which finds the
 * owner's adapter with `ownerAdapter`.
 */
#include <selvane/attrlog_out/Children.h>

#include <kel/attrlog/Demuxer.h>
#include <selvane/types/Descriptors.h>

#include <span>

namespace Inventory {

using Kel::NboAttrLog::Out;

// A directory means nothing to the peer.
void writeArguments(Out& out, PowerDomain const& /*domain*/) { out << Kel::EntityId(); }

void writeArguments(Out& out, FpgaPin const& pin) {
  Kel::Ptr<GpioPin> const gpioPin = pin.gpioPin();
  // A pin without a GPIO pin sends id 0, so the name keeps its place for the reader.
  out << Kel::EntityId(gpioPin ? gpioPin->entityId(&out, true, true, true) : 0) << pin.fpgaName();
}

void noteChildAsNewer(StateAdapter const& parent, Kel::StreamAdapter const& child,
                      Kel::AttributeId id, Kel::Name const& key) {
  Kel::NboAttrLog::Demuxer* const demuxer = parent.streamDemuxer();
  if (!demuxer || !demuxer->isReceivingFirstSync()) [[likely]]
    return;
  auto const* const noted = demuxer->firstSync(parent.entityId());
  // Only a change that the owner has noted under this very id and key makes the child newer. The
  // child's note then covers every attribute, not just one.
  if (!noted || !holdsChange(*noted, id, key)) return;
  if (auto* const childNotes = demuxer->firstSyncToNote(child)) {
    childNotes->emplace(Kel::NboAttrLog::kEveryAttribute, Kel::Name());
  }
}

void bindChild(StateAdapter& parent, Kel::Entity& child, bool hasOwnRecords) {
  Kel::Ptr<Out> const& out = parent.nboAttrLogOut();
  Kel::NboAttrLog::In& in = *out->in();
  auto const adapter =
      child.kelNboAttrLogSaIs(childFlags(parent), kChildSyncMode, out, parent.msgChannel());

  // Taken before the id is read, because reading moves past it.
  std::size_t const idPosition = in.readPosition();
  Kel::EntityId const was = adapter->entityId();
  adapter->doEntityIdIs(in.nextEntityId(), Kel::demuxFor(&in), true);
  parent.childRenumbered(was, adapter->entityId());
  if (!parent.entityId().isOdd()) {
    std::uint64_t const ownId = parent.entityId().value();
    in.overwrite(idPosition, std::as_bytes(std::span(&ownId, 1)));
  }
  // The record names this child, so the end marker of the transaction must not delete it as a
  // leftover.
  adapter->kel_bitSet().bitIs(Kel_BitSet::Stale, false);
  if (!hasOwnRecords) return;
  adapter->prepareToKeepChanges();
  // What this end changed in the child since an earlier connection ended is newer than this sync.
  adapter->takeKeptChanges();
}

Kel::Ptr<StateAdapter> ownerAdapter(Kel::Entity const& child, Kel::KelType const& ownerType,
                                    Kel::Ptr<Out> const& out) {
  Kel::Ptr<Kel::Entity> const owner = child.parent();
  // An owner of another type counts as none. The result is never null, so `attachChild` uses it
  // unchecked.
  Kel::Ptr<StateAdapter> adapter = owner && owner->fwkType()->isA(&ownerType)
                                       ? owner->stateAdapterOn(*Kel::validPtr(out))
                                       : nullptr;
  if (!adapter) {
    Kel::throwRangeException(child.fullName().str() + " has no owner that is on this output");
  }
  return adapter;
}

void SelvaneCardBase::_Type::childAttrLogIs(Kel::Ptr<Kel::KelAttr const> const& attr,
                                            Kel::Ptr<Kel::PtrInterface> const& child,
                                            Kel::Ptr<Out> const& out) const {
  attachChild<SelvaneCardBase>(attr, child, out);
}

void SelvaneSlaveCard::_Type::childAttrLogIs(Kel::Ptr<Kel::KelAttr const> const& attr,
                                             Kel::Ptr<Kel::PtrInterface> const& child,
                                             Kel::Ptr<Out> const& out) const {
  // A name that matches none of this level's own child rows is passed on to the base class's
  // descriptor.
  attachChild<SelvaneSlaveCard>(attr, child, out);
}

}  // namespace Inventory
