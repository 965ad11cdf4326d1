// The gate that every writer passes: whether a change is written at all, now, or later.
//
// A deferred change is only a dirty bit. The writer runs again in a flush, and sends whatever the
// entity holds then.
#pragma once

#include <kel/attrlog/Demuxer.h>
#include <kel/attrlog/Exceptions.h>
#include <selvane/attrlog_out/Rows.h>
#include <selvane/types/Introspection.h>

namespace Inventory {

using Kel::Kel_BitSet;

/// What became of a change.
enum class Outcome { Ignored, Deferred, Written };

/// Whether the change is the peer's own doing, in a way that leaves the `Active` bit alone: a sync
/// mode. What reactors change while an end marker deletes stale members is theirs, and is written.
inline bool isHeldOff(StateAdapter const& adapter) {
  return adapter.kel_bitSet().bit(Kel_BitSet::ChangingSyncMode);
}

inline bool isMounted(StateAdapter const& adapter) {
  return adapter.nboAttrLogOut() && adapter.kelNotifierEntity();
}

/// Whether the adapter has nothing to say, or nobody to say it to. What the peer sends is said
/// back to it only while the adapter `echoesPeer`.
inline bool isSilent(StateAdapter const& adapter) {
  constexpr auto kSilencing =
      Kel_BitSet::of(Kel_BitSet::Active, Kel_BitSet::Stale, Kel_BitSet::Muted);
  Kel_BitSet flags = adapter.kel_bitSet();
  if (adapter.echoesPeer()) [[unlikely]]
    flags.bitIs(Kel_BitSet::Active, false);
  return (flags & kSilencing) != Kel_BitSet() || !flags.bit(Kel_BitSet::IsNotifiee) ||
         !isMounted(adapter);
}

template <Logged Row>
void refuseIfReadOnly(StateAdapter& adapter, Row const& row) {
  if (adapter.kel_bitSet().bit(Kel_BitSet::ReadOnly) && !adapter.convertedToWritable(false)) {
    adapter.doThrowReadOnly(attributeDescriptor(Row::Owner::_fwkType(), row.name));
  }
}

/// Makes sure that the adapter has a flow-out, if it can have one, and that it is scheduled.
void scheduleFlowOut(StateAdapter& adapter);

/// The decision of an adapter with the `WriterDecides` bit. After a no it has a flow-out.
bool decidesToWrite(StateAdapter& adapter, Kel::AttributeId id);

/// Notes the change in the flow-out that the adapter has now.
template <Logged Row>
Outcome defer(StateAdapter& adapter, Row const& row) {
  if (auto const& flowOut = adapter.flowOut()) {
    dirtyIs(*flowOut, row, true);
    flowOut->earnAnotherSweep(row.id);
  }
  return Outcome::Deferred;
}

/// What this end has changed in the entity while the peer sends it whole for its first sync. Null
/// while no such sync is under way. `demuxer`, the adapter's, may be null.
[[gnu::always_inline]] inline Kel::NboAttrLog::Demuxer::FirstSyncChanges* firstSyncChanges(
    Kel::NboAttrLog::Demuxer* demuxer, StateAdapter const& adapter) noexcept {
  return demuxer ? demuxer->firstSync(adapter.entityId()) : nullptr;
}
inline Kel::NboAttrLog::Demuxer::FirstSyncChanges* firstSyncChanges(
    StateAdapter const& adapter) noexcept {
  return firstSyncChanges(adapter.streamDemuxer(), adapter);
}

// Out of line, so that the common case, in which no first sync is under way, stays small.
bool holdsChange(Kel::NboAttrLog::Demuxer::FirstSyncChanges const& changes, Kel::AttributeId id,
                 Kel::Name const& key);
void noteChange(Kel::NboAttrLog::Demuxer& demuxer, StateAdapter const& adapter, Kel::AttributeId id,
                Kel::Name const& key);

/// Whether `changes`, which may be null, hold one of the row, or of its member under `key`.
template <Logged Row, class... Key>
[[gnu::always_inline]] inline bool isNewerHere(
    Kel::NboAttrLog::Demuxer::FirstSyncChanges const* changes, Row const& row, Key const&... key) {
  return changes && !changes->empty() && holdsChange(*changes, row.id, Kel::Name(key...));
}

/// Notes a change of this end's while the peer sends the entity whole for its first sync. A flush
/// only writes what has changed already. `key` is a collection's, or nothing.
template <Logged Row, class... Key>
[[gnu::always_inline]] inline void noteFirstSyncChange(StateAdapter const& adapter,
                                                       Kel::NboAttrLog::Out const& out,
                                                       Row const& row, Key const&... key) {
  auto* const demuxer = out.demuxer();
  if (demuxer && demuxer->isReceivingFirstSync() &&
      !adapter.kel_bitSet().bit(Kel_BitSet::HandlingFlowOut)) {
    noteChange(*demuxer, adapter, row.id, Kel::Name(key...));
  }
}

/// As many notes as a keeper of `entity` may take: twice the attributes and members of its class,
/// whichever of its bases the change is of.
std::size_t keptChangesBound(Kel::Entity const& entity);

/// Notes the change in an adapter that keeps changes for the next connection. It is this end's
/// own: no record is applied once the connection has closed.
template <Logged Row, class... Key>
[[gnu::noinline]] Outcome keep(StateAdapter& adapter, Row const& row, Key const&... key) {
  if (auto const* const entity = adapter.kelNotifierEntity()) {
    adapter.keptChangeIs(row.id, Kel::Name(key...), 0, keptChangesBound(*entity));
  }
  return Outcome::Ignored;
}

/// The gate, once the change is known to be no sync mode's.
template <Logged Row, class Write, class... Key>
[[gnu::always_inline]] inline Outcome pass(StateAdapter& adapter, Row const& row,
                                           Write const& write, Key const&... key) {
  if (isSilent(adapter)) return Outcome::Ignored;
  refuseIfReadOnly(adapter, row);

  Kel::NboAttrLog::Out& out = *adapter.nboAttrLogOut();
  noteFirstSyncChange(adapter, out, row, key...);
  if (adapter.defersAll()) [[unlikely]] {
    scheduleFlowOut(adapter);
    // The child made anew takes the place of one that a pass under way may have written already,
    // or, in a flush that a reactor runs meanwhile, goes by: that pass ends no first sync.
    if (auto const& flowOut = adapter.flowOut()) flowOut->spoilPass();
    return defer(adapter, row);
  }
  if (adapter.kel_bitSet().bit(Kel_BitSet::WriterDecides)) {
    if (!decidesToWrite(adapter, row.id)) return defer(adapter, row);
  } else if (!adapter.prepareImmediateTransmission(row.id, !out.hasSufficientBuffer())) {
    return defer(adapter, row);
  } else if (!Collection<Row> && adapter.flowOut()) {
    // One member does not stand for all that its collection may have pending.
    dirtyIs(*adapter.flowOut(), row, false);
  }
  return write(out);
}

/// The gate of an adapter that notes what this end changes until it has left, as a replica's does,
/// for a change that is no record's of its own connection. A flush notes only where a change that
/// it writes now ends.
template <Logged Row, class Write, class... Key>
[[gnu::noinline]] Outcome passNoting(StateAdapter& adapter, Row const& row, Write const& write,
                                     Key const&... key) {
  Kel_BitSet const flags = adapter.kel_bitSet();
  if (adapter.keepsChanges()) return keep(adapter, row, key...);
  Outcome const outcome = pass(adapter, row, write, key...);
  auto const* const entity = adapter.kelNotifierEntity();
  if (!entity || outcome == Outcome::Ignored || !adapter.nboAttrLogOut()) return outcome;
  std::uint64_t const position = outcome == Outcome::Written ? adapter.nboAttrLogOut()->end() : 0;
  if (flags.bit(Kel_BitSet::HandlingFlowOut)) {
    adapter.keptChangeWrittenAt(row.id, Kel::Name(key...), position);
  } else {
    adapter.keptChangeIs(row.id, Kel::Name(key...), position, keptChangesBound(*entity));
  }
  return outcome;
}

/// Calls `write(out)`, which returns the outcome, if the change is to be written now. `key` is a
/// collection's, or nothing.
template <Logged Row, class Write, class... Key>
Outcome throughGate(StateAdapter& adapter, Row const& row, Write const& write, Key const&... key) {
  if (isHeldOff(adapter)) return Outcome::Ignored;
  Kel::ClearIsActiveAnchor const consumeActive(adapter);
  // What the peer sends is no change of this end's. A keeper's connection sends nothing.
  if (adapter.notesChanges() && !adapter.kel_bitSet().isActive()) [[unlikely]]
    return passNoting(adapter, row, write, key...);
  return pass(adapter, row, write, key...);
}

// Records that name other entities.

/// Calls `write` again if its record had to make way for an announcement. A record names at most
/// one entity that can be announced, so the second attempt succeeds and the third is to spare. If
/// an entity's own `kelNboAttrLogSa` throws the exception every time, the third passes it on.
template <class Write>
void repeatIfDiscarded(Write const& write) {
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    try {
      return write();
    } catch (Kel::AttrLogRecordException const&) {
      if (attempt == kAttempts) throw;
    }
  }
}

/// Sets the retry flag, in a flow-out that is made for the purpose if need be.
void retryLater(StateAdapter& adapter, Kel::AttributeId id);

/// Calls `write`, and defers the attribute if an entity that it names has no id yet.
template <Logged Row, class Write>
Outcome deferIfUnavailable(StateAdapter& adapter, Row const& row, Write const& write) {
  try {
    write();
    return Outcome::Written;
  } catch (Kel::EntityIdUnavailableException const&) {
    retryLater(adapter, row.id);
    return defer(adapter, row);
  }
}

}  // namespace Inventory
