/*
 * Ties one entity to one output and keeps account of which of its changes still have to reach the
 * peer. Binding, scheduling and error reports go through the demultiplexer, which is looked up
 * from the output at each use, so an adapter without one mostly does nothing. The adapters of an
 * entity form a linked list through the entity, which is how they defer for one another and find
 * each other's notes. A note carries the stream position at which its record ends, and is settled
 * once the output has consumed that far; 0 means still to be written. When a connection ends,
 * unsettled notes stay with the adapter as a keeper, until an adapter on a new connection takes
 * them over.
 */
#include <kel/attrlog/StreamAdapter.h>

#include <kel/attrlog/Demuxer.h>
#include <kel/attrlog/Exceptions.h>
#include <kel/attrlog/Receiver.h>
#include <kel/attrlog/Sender.h>
#include <kel/type/KelAttr.h>

#include <algorithm>

namespace Kel {

using NboAttrLog::Demuxer;
using NboAttrLog::Receiver;

StreamAdapter::SyncMode StreamAdapter::SyncModeInstance(std::uint32_t number) {
  // The enumeration has a fixed underlying type, so the cast is defined for any number and the
  // check can follow it: 1 and 2 pass, 0 and 3 throw.
  auto const mode = static_cast<SyncMode>(number);
  if (mode != SyncMode::Synchronised && mode != SyncMode::Synchronising) {
    throw AttrLogException("unknown sync mode " + std::to_string(number));
  }
  return mode;
}

StreamAdapter::StreamAdapter(Listening listening, Kel_BitSet flags, unsigned syncMode,
                             Ptr<NboAttrLog::Out> const& out, PtrInterface* msgChannel)
    : NotifieeConst(listening),
      out_(out),
      msgChannel_(dynamic_cast<MsgChannel::Constrainer::KelEntry*>(msgChannel)),
      syncMode_(static_cast<SyncMode>(syncMode)) {
  kel_bitSetIs(kel_bitSet() | flags);
  isWeakReferenceIs(flags.bit(Kel_BitSet::WeakReference));
}

StreamAdapter::~StreamAdapter() {
  unbind();  // It is still bound only if its constructor has failed.
  leaveEntity();
}

// Leaving the old entity must come first: there is one link per adapter, and `leaveEntity` finds
// the list through the notifier that the base class still holds. The base is therefore updated
// last. With a null `entity` the adapter joins no new list.
void StreamAdapter::rawNotifierIs(Entity const* entity) {
  if (entity == rawNotifier()) return;
  leaveEntity();
  if (entity) nextOfEntity_ = std::exchange(const_cast<Entity*>(entity)->adapters_, this);
  NotifieeConst::rawNotifierIs(entity);
}

void StreamAdapter::leaveEntity() noexcept {
  if (!rawNotifier()) return;
  Demuxer* const demuxer = streamDemuxer();
  if (auto const* const binding = demuxer ? demuxer->binding(*this) : nullptr) {
    Receiver::onUnbound(*binding);
  }
  // Walking the links themselves spares a special case for the head. The loop has no end test: it
  // relies on an adapter with a notifier being in that entity's list.
  StreamAdapter** link = &rawNotifier()->adapters_;
  while (*link != this) link = &(*link)->nextOfEntity_;
  *link = nextOfEntity_;
}

// Must be called while an exception is being handled, since otherwise there is no current one and
// nothing happens. The half-written record is dropped before anyone hears of the error; the
// receiver is asked first, and the sender takes what it declines.
void StreamAdapter::onNotificationException(AttributeId /*id*/) {
  Demuxer* const demuxer = streamDemuxer();
  std::exception_ptr const error = std::current_exception();
  if (!demuxer || !error) return;
  out_->discardOpenRecord();
  if (!demuxer->receiver().takesError(error)) demuxer->sender().errorIs(*this, error);
}

void StreamAdapter::onZeroReferences() { doRemountSelf(nullptr); }

AttributeId StreamAdapter::handleAttrFlowOut(AttributeId /*start*/) { return 0; }

void StreamAdapter::freeResyncState(Ptr<NboAttrLog::FlowOut> const& /*flowOut*/) {}

void StreamAdapter::kelOnInit() {
  doAssignEntityId();
  doThis();
}

void StreamAdapter::kelInstantiateSerialize() {
  if (flowOut_) flowOut_->spoilPass();
}

void StreamAdapter::doAssignEntityId() {
  if (Demuxer* const demuxer = streamDemuxer()) demuxer->reactorIs(*this);
}

Ptr<NboAttrLog::FlowOut> StreamAdapter::flowOutIs(Ptr<NboAttrLog::Out> const& /*out*/,
                                                  ConnectDesc const& /*desc*/, bool /*flag*/,
                                                  AttributeId /*start*/) {
  return makePtr<NboAttrLog::FlowOut>(this);
}

void StreamAdapter::flowOutDel() noexcept {
  // Others may hold a reference to the flow-out, so letting go of this one need not end it; it is
  // unlinked explicitly first.
  if (flowOut_) flowOut_->unlink();
  flowOut_ = nullptr;
}

void StreamAdapter::unbind() noexcept {
  Demuxer* const demuxer = streamDemuxer();
  if (demuxer && demuxer->binding(*this)) demuxer->reactorDel(entityId_);
  flowOutDel();
}

void StreamAdapter::doNotification(AttributeId /*id*/, void* /*key*/) {}

void StreamAdapter::doRemountSelf(Ptr<NboAttrLog::Out> const& out) {
  Ptr<StreamAdapter> const self(this);
  Ptr<NboAttrLog::Out> target = out;  // `out` may be `out_`.
  // Unbinding finds the old demultiplexer through `out_`, so it has to precede the replacement.
  // `self` keeps the adapter alive should the old binding hold the last reference.
  unbind();
  out_ = std::move(target);
  doAssignEntityId();
}

void StreamAdapter::doThis() {
  if (Demuxer* const demuxer = streamDemuxer()) demuxer->sender().scheduleAll(*this);
}

// A relay's adapter takes its mode from upstream, so the binding says too whether the sync that
// this end sends is still under way.
void StreamAdapter::doThisOfChild(StreamAdapter& child) {
  child.doThis();
  // A child without a flow-out has nothing waiting, so there is nothing to wait for.
  if (!flowOut_ || !child.flowOut_) return;
  Demuxer* const demuxer = syncMode_ == SyncMode::Synchronising ? nullptr : streamDemuxer();
  Demuxer::Binding const* const binding = demuxer ? demuxer->binding(*this) : nullptr;
  if (syncMode_ == SyncMode::Synchronising || (binding && binding->owesSync)) {
    // The child is noted by id and not by pointer, which is why `childRenumbered` has to follow a
    // change of id.
    flowOut_->children_.push_back(child.entityId_);
  }
}

void StreamAdapter::childRenumbered(EntityId was, EntityId now) noexcept {
  if (flowOut_) std::ranges::replace(flowOut_->children_, was, now);
}

StreamAdapter::OthersDeferScope::OthersDeferScope(StreamAdapter const& self) noexcept
    : entity_(self.rawNotifier()), self_(self) {
  if (!entity_) return;
  for (StreamAdapter* other = entity_->adapters_; other; other = other->nextOfEntity_) {
    // A count, not a flag, lets scopes overlap: an adapter defers until the last of them has
    // ended.
    if (other != &self_) ++other->defersAll_;
  }
}

StreamAdapter::OthersDeferScope::~OthersDeferScope() {
  if (!entity_) return;
  for (StreamAdapter* other = entity_->adapters_; other; other = other->nextOfEntity_) {
    // The list is walked afresh, and an adapter that joined during the scope may stand at 0. The
    // test keeps its count from wrapping to 255.
    if (other != &self_ && other->defersAll_ != 0) --other->defersAll_;
  }
}

void StreamAdapter::prepareToKeepChanges(bool allOwed) {
  if (!kept_) kept_ = std::make_unique<Kept>();
  if (!allOwed) return;
  kept_->everything = true;
  kept_->everythingAt = Kept::kWholePassDue;
  kept_->changes.clear();
}

bool StreamAdapter::keepChanges(StreamAdapter* owner) noexcept {
  if (!kept_) return false;
  // What has left needs nothing more; what waits in the output, or in a flow-out, never will.
  std::erase_if(kept_->changes, [&](auto const& change) {
    // With 500 consumed, a note at 480 goes, while one at 520 and one at 0 stay.
    return change.second != 0 && change.second <= out_->consumed();
  });
  if (kept_->hasLeft(out_->consumed())) {
    kept_->everything = false;
    kept_->everythingAt = 0;
  }
  keeping_ = true;
  // The adapter becomes the head of the owner's chain and takes the former head behind it. An
  // owner must have been prepared to keep changes itself.
  if (owner) kept_->child = std::exchange(owner->kept_->child, this);
  // A child that is deleted meanwhile has nothing more to keep.
  isWeakReferenceIs(true);
  return true;
}

void StreamAdapter::adoptKeeper(StreamAdapter& earlier) noexcept {
  if (&earlier == this || !earlier.kept_ || !kept_) return;
  if (earlier.keepsChanges() && earlier.rawNotifier() == rawNotifier()) {
    earlier.keeping_ = false;
    Kept& kept = *kept_;
    kept.everything |= earlier.kept_->everything;
    for (auto const& [change, position] : earlier.kept_->changes) {
      if (kept.everything) break;
      try {
        // The earlier positions belong to the connection that it served, so an adopted note starts
        // at 0, as still to be written. A note that this adapter already has keeps its own
        // position.
        kept.changes.try_emplace(change, 0);
      } catch (...) {
        // Without memory for a note the method falls back to owing everything, which needs none
        // and loses no change.
        kept.everything = true;
      }
    }
    if (kept.everything) kept.changes.clear();
    if (!kept.referents) kept.referents = earlier.kept_->referents;
  }
  Ptr<StreamAdapter> child = std::move(earlier.kept_->child);
  while (child) {
    // Each child is cut from its successor before it is moved or dropped. From A, B, C, where B
    // has stopped keeping, an empty chain here becomes C, A.
    Ptr<StreamAdapter> next = std::move(child->kept_->child);
    if (child->keepsChanges()) {
      child->kept_->child = std::move(kept_->child);
      kept_->child = std::move(child);
    }
    child = std::move(next);
  }
}

void StreamAdapter::keptChangeIs(AttributeId id, Name const& key, std::uint64_t position,
                                 std::size_t bound) noexcept {
  Kept& kept = *kept_;
  if (kept.everything) {
    kept.everythingAt = Kept::owedUntil(kept.everythingAt, position);
    return;
  }
  try {
    // A second change of the same member replaces the position, so the note is settled only when
    // the later record has left.
    kept.changes.insert_or_assign({id, key}, position);
  } catch (...) {
    kept.everything = true;
  }
  // Settled notes are cleared out only when the bound is passed. With a bound of 3, notes at 100,
  // 200, 300 and 400 and 150 consumed, the first goes and the rest stay as single notes. With 50
  // consumed none goes, and they collapse into everything, owed until 400.
  if (!kept.everything && kept.changes.size() > bound && out_) {
    std::erase_if(kept.changes, [&](auto const& change) {
      return change.second != 0 && change.second <= out_->consumed();
    });
  }
  if (kept.everything || kept.changes.size() > bound) {
    // Everything is owed until the last of what the notes stood for has left.
    kept.everything = true;
    // The new change is counted separately, because it is missing from the map if its insertion
    // failed. A single position of 0 makes the result `kWholePassDue`.
    kept.everythingAt = Kept::owedUntil(kept.everythingAt, position);
    for (auto const& change : kept.changes) {
      kept.everythingAt = Kept::owedUntil(kept.everythingAt, change.second);
    }
    kept.changes.clear();
  }
}

void StreamAdapter::keptChangeWrittenAt(AttributeId id, Name const& key,
                                        std::uint64_t position) noexcept {
  auto const found = kept_->changes.find({id, key});
  if (found != kept_->changes.end()) found->second = position;
}

void StreamAdapter::keptCollectionWrittenAt(AttributeId id, std::uint64_t position) noexcept {
  if (!kept_) return;
  // The scan starts at the attribute's empty key and relies on that sorting before its members'
  // names.
  auto change = kept_->changes.lower_bound({id, Name()});
  for (; change != kept_->changes.end() && change->first.first == id; ++change) {
    change->second = position;
  }
}

void StreamAdapter::keptPassWritten() noexcept {
  // Only the marker for a pass still due is replaced. If `everythingAt` is already a position,
  // later changes have been counted into it and it stands.
  if (kept_ && kept_->everything && kept_->everythingAt == Kept::kWholePassDue && out_) {
    kept_->everythingAt = out_->end();
  }
}

void StreamAdapter::unsentChangesAddTo(NboAttrLog::Changes& changes) const {
  if (!kept_ || !out_) return;
  if (kept_->everything && !kept_->hasLeft(out_->consumed())) {
    changes.emplace(NboAttrLog::kEveryAttribute, Name());
  }
  for (auto const& [change, position] : kept_->changes) {
    if (position == 0 || position > out_->consumed()) changes.insert(change);
  }
}

NboAttrLog::Changes StreamAdapter::takeChangesOf(Entity& entity, StreamAdapter const* except) {
  NboAttrLog::Changes changes;
  for (StreamAdapter* other = entity.adapters_; other; other = other->nextOfEntity_) {
    if (other == except || !other->kept_) continue;
    if (other->keepsChanges()) {
      // `kept_` itself stays, unlike below, since it also holds the chain of the children's
      // keepers. Positions need no test here: `keepChanges` dropped what had left when the
      // connection ended.
      other->keeping_ = false;
      if (other->kept_->everything) changes.emplace(NboAttrLog::kEveryAttribute, Name());
      for (auto const& [change, position] : other->kept_->changes) changes.insert(change);
      other->kept_->changes.clear();
    } else if (Demuxer const* const demuxer = other->streamDemuxer();
               demuxer && demuxer->isOpen()) {
      // Its connection has broken unnoticed, since another brings the entity. What comes from now
      // on is no change of this end's.
      other->unsentChangesAddTo(changes);
      other->kept_.reset();
    }
  }
  return changes;
}

void StreamAdapter::takeKeptChanges() {
  Entity* const entity = rawNotifier();
  Demuxer* const demuxer = streamDemuxer();
  if (!entity || !demuxer) return;
  for (StreamAdapter* other = entity->adapters_; other; other = other->nextOfEntity_) {
    // The referents must be collected before `takeChangesOf`, which ends the keeping that this
    // test looks for.
    if (other->keepsChanges() && other->kept_->referents) {
      demuxer->receiver().reusableAdd(*other->kept_->referents);
    }
  }
  // A keeper's, and those of a connection that has broken without this end knowing yet.
  NboAttrLog::Changes const changes = takeChangesOf(*entity, this);
  if (changes.contains({NboAttrLog::kEveryAttribute, Name()})) {
    if (auto* const noted = demuxer->firstSyncToNote(*this)) {
      noted->emplace(NboAttrLog::kEveryAttribute, Name());
    }
    // It is owed until all of it has left.
    if (kept_) {
      kept_->everything = true;
      kept_->everythingAt = Kept::kWholePassDue;
      kept_->changes.clear();
    }
    // A whole pass covers the single changes too, so they are not replayed after it.
    doThis();
    return;
  }
  // Each writer notes its change as one made during the first sync, and sends it or defers it.
  for (auto const& [id, key] : changes) {
    // The set's keys are const and `doNotification` takes a plain `void*`, so it gets a copy.
    Name member = key;
    doNotification(id, &member);
  }
}

void StreamAdapter::stopKeeping() noexcept {
  for (StreamAdapter* keeper = this; keeper && keeper->kept_; keeper = keeper->kept_->child.get()) {
    keeper->keeping_ = false;
  }
  // Dropping the head releases the chain, so the walk that stops each keeper has to come before
  // it.
  if (kept_) kept_->child = nullptr;
}

void StreamAdapter::doEntityIdIs(EntityId const& id, Ptr<Demuxer> const& demuxer, bool unified) {
  if (!demuxer || demuxer != streamDemuxer()) return;
  // This may throw for an id that cannot be bound, so it runs before the flag and the options are
  // changed.
  demuxer->reactorIs(*this, id);
  unifiedEntityId_ = unified;
  kel_bitSet().bitsAre(Demuxer::kOptionBits, demuxer->adapterFlags());
}

void StreamAdapter::doFixChildFlags(Ptr<StreamAdapter> const& child) const {
  validPtr(child)->kel_bitSet().bitsAre(Demuxer::kOptionBits, kel_bitSet());
}

void StreamAdapter::doThrowReadOnly(Ptr<KelAttr const> const& attr) const {
  std::string const what = attr ? "attribute " + attr->name().str() : "an attribute";
  throw ReadOnlyException(what + " of " + entityName() + " was changed at a read-only end");
}

void StreamAdapter::doBaseKelNboAttrLogSaMsg(AttributeId id, DeserializationOptions /*options*/,
                                             unsigned /*detail*/,
                                             Ptr<NboAttrLog::In> const& /*given*/) const {
  throw AttrLogException("unknown attribute number " + std::to_string(id) + " for " + entityName());
}

std::string StreamAdapter::entityName() const {
  // Error texts may be built after the entity has gone, hence the fallback wording.
  return rawNotifier() ? rawNotifier()->fullName().str() : "an entity that is gone";
}

}  // namespace Kel
