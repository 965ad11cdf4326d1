// The state adapters of owned children: how they are made, announced, bound and taken off again.
#pragma once

#include <selvane/attrlog_out/Gate.h>

#include <type_traits>

namespace Inventory {

/// The sync mode with which a child's adapter starts.
inline constexpr auto kChildSyncMode =
    static_cast<unsigned>(Kel::StreamAdapter::SyncMode::Synchronised);

/// The flag word that the writers give to the adapters of `parent`'s children.
inline Kel_BitSet childFlags(StateAdapter const& parent) {
  return parent.kel_bitSet() & childFlagMask() & Kel_BitSet::notificationBitMask();
}

// The constructor arguments that follow the name, in a creation record or an orphan record. A type
// with arguments besides its name has its overload declared here: without the declaration, a call
// would find no overload, rather than one that writes nothing.
template <class Entity>
  requires std::is_same_v<ArgumentsOf<Entity>, NoArguments>
void writeArguments(Kel::NboAttrLog::Out& /*out*/, Entity const& /*entity*/) {}
void writeArguments(Kel::NboAttrLog::Out& out, PowerDomain const& domain);
void writeArguments(Kel::NboAttrLog::Out& out, FpgaPin const& pin);

/// Whether an entity of that class has records of its own, as an FPGA pin has.
template <class Child>
inline constexpr bool kHasOwnRecords = requires { Child::Attr::all; };

/// Has the child write all its own attributes, in a pass of its own. Where the owner notes its
/// changes, they are owed until that pass has left, as the owner's are.
template <class Child>
void followWithOwnRecords(StateAdapter& parent, AdapterOf<Child>& adapter) {
  parent.doThisOfChild(adapter);
  if (kHasOwnRecords<Child> && parent.notesChanges()) adapter.prepareToKeepChanges(true);
}

/// Finds or makes the child's adapter on the parent's output, and writes the creation record.
template <Owned Row, class Child = typename Row::Member>
Kel::Ptr<AdapterOf<Child>> announceChild(StateAdapter& parent, Row const& row, Kel_BitSet flags,
                                         Kel::Ptr<Child> const& child, unsigned syncMode,
                                         Kel::PtrInterface* msgChannel) {
  using namespace Kel::NboAttrLog;
  Kel::Ptr<Out> const& out = Kel::validPtr(parent.nboAttrLogOut());
  Kel::Ptr<AdapterOf<Child>> adapter = childAdapter(parent, *Kel::validPtr(child));
  if (adapter) {
    adapter->kel_bitSet().bitsAre(Kel_BitSet::notificationBitMask(), flags);
    if (adapter->kel_bitSet().bit(Kel_BitSet::AnnounceOnce)) return adapter;
  } else {
    adapter = Kel::makePtr<AdapterOf<Child>>(flags, child, syncMode, out, msgChannel);
    adapter->hasNotificationActiveIs(true);
    adapter->kelOnInit();
  }

  repeatIfDiscarded([&] {
    out->nextHeaderIs({parent.entityId(), row.id, kChildCreationFields});
    *out << TransactToken::Open << child->name();
    writeArguments(*out, *child);
    *out << adapter->entityId() << TransactToken::Close;
  });
  // Any creation record may make the child anew at the peer, so its attributes always follow.
  followWithOwnRecords<Child>(parent, *adapter);
  return adapter;
}

/// A child that this end made or changed while the peer sends its owner whole for a first sync, or
/// while no connection kept the owner current, is newer than what that sync carries of it: its own
/// attributes too.
void noteChildAsNewer(StateAdapter const& parent, Kel::StreamAdapter const& child,
                      Kel::AttributeId id, Kel::Name const& key);

/// Binds the child's adapter to the id at the read position of the record that is being applied.
/// One with records of its own is made ready to keep what changes in it, once the connection ends.
void bindChild(StateAdapter& parent, Kel::Entity& child, bool hasOwnRecords);

/// The writer of an owned child, which may be null. `writeAbsence(out)` says that it is. `key` is a
/// collection's, or nothing.
template <Owned Row, class WriteAbsence, class... Key>
Outcome writeChild(StateAdapter& parent, Row const& row, typename Row::Member* child,
                   WriteAbsence const& writeAbsence, Key const&... key) {
  if (parent.kel_bitSet().isActive() && !isHeldOff(parent)) {
    Kel::ClearIsActiveAnchor const consumeActive(parent);
    if (child && isMounted(parent)) bindChild(parent, *child, kHasOwnRecords<typename Row::Member>);
    return Outcome::Ignored;
  }
  auto const writeNow = [&](Kel::NboAttrLog::Out& out) {
    if (!child) {
      writeAbsence(out);
      return Outcome::Written;
    }
    return deferIfUnavailable(parent, row, [&] {
      auto const adapter = announceChild(parent, row, childFlags(parent), Kel::Ptr(child),
                                         kChildSyncMode, parent.msgChannel());
      parent.doFixChildFlags(adapter);
      noteChildAsNewer(parent, *adapter, row.id, Kel::Name(key...));
      // A child that got no record still follows a parent that is being sent whole.
      if (adapter->kel_bitSet().bit(Kel_BitSet::AnnounceOnce) &&
          (parent.syncMode() == Kel::StreamAdapter::SyncMode::Synchronising ||
           parent.kel_bitSet().bit(Kel_BitSet::HandlingFlowOut))) {
        followWithOwnRecords<typename Row::Member>(parent, *adapter);
      }
    });
  };
  return throughGate(parent, row, writeNow, key...);
}

/// Takes the child's adapter off the parent's output, and returns it. Null if there is none.
template <class Child>
Kel::Ptr<AdapterOf<Child>> detachChild(StateAdapter const& parent, Kel::Ptr<Child> const& child) {
  Kel::Ptr<AdapterOf<Child>> adapter = child ? childAdapter(parent, *child) : nullptr;
  if (adapter) adapter->doRemountSelf(nullptr);
  return adapter;
}

/// `doRemountSelf`. The children go first, while their adapters can be found by the old output.
template <class Entity>
void remount(AdapterOf<Entity>& adapter, Kel::Ptr<Kel::NboAttrLog::Out> const& out) {
  forEachRow<Entity>([&]<class Row>(Row const& row) {
    if constexpr (Owned<Row>) {
      if (!isMounted(adapter)) return;
      auto const& held = ownerOf<Row>(adapter).*row.field;
      if constexpr (Collection<Row>) {
        for (auto const& member : held) detachChild(adapter, member);
      } else {
        detachChild(adapter, held);
      }
    }
  });
  adapter.StateAdapter::doRemountSelf(out);
}

/// The adapter that the owner of `child` has on `out`. Throws if there is none.
Kel::Ptr<StateAdapter> ownerAdapter(Kel::Entity const& child, Kel::KelType const& ownerType,
                                    Kel::Ptr<Kel::NboAttrLog::Out> const& out);

/// `childAttrLogIs` of the descriptor of `Entity`.
template <class Entity>
void attachChild(Kel::Ptr<Kel::KelAttr const> const& attr,
                 Kel::Ptr<Kel::PtrInterface> const& object,
                 Kel::Ptr<Kel::NboAttrLog::Out> const& out) {
  Kel::Name const& name = Kel::validPtr(attr)->name();
  bool const handled = anyOwnRow<Entity>([&]<class Row>(Row const& row) {
    if constexpr (Owned<Row>) {
      if (name != row.name) return false;
      auto const child = Kel::dynamicPtrCast<typename Row::Member>(object);
      auto const parent = ownerAdapter(*Kel::validPtr(child), *Entity::_fwkType(), out);
      Kel_BitSet flags = parent->kel_bitSet() & Kel_BitSet::notificationBitMask();
      flags.bitIs(Kel_BitSet::Private0, false);
      announceChild(*parent, row, flags, child, kChildSyncMode, parent->msgChannel());
    }
    return Owned<Row>;
  });
  if (!handled) BaseOf<Entity>::_fwkType()->childAttrLogIs(attr, object, out);
}

}  // namespace Inventory
