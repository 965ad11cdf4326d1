// How a replica drops the members that its source no longer has.
//
// The begin marker of a transaction marks every member of the container, each record that follows
// unmarks its member, and the end marker deletes those that are still marked. The mark of an owned
// child is the `Stale` bit of its adapter, and that of a reference is its entry's mark for
// deletion. What this end changes during the peer's first sync is newer than the sync, and is
// neither marked nor deleted by it.
#pragma once

#include <kel/core/FirstError.h>
#include <selvane/attrlog_out/Children.h>

#include <unordered_set>

namespace Inventory {

/// Refuses the marker of a read-only peer, and keeps the entity's flow-in.
void admitMarker(StateAdapter& adapter, Kel::AttributeId id, TransactionType type);

template <class Child>
void markChild(StateAdapter const& parent, Child* child) {
  auto const adapter = child ? childAdapter(parent, *child) : nullptr;
  if (adapter) adapter->kel_bitSet().bitIs(Kel::Kel_BitSet::Stale, true);
}

template <Container Row>
void markAll(AdapterFor<Row>& adapter, Row const& row) {
  auto const& held = ownerOf<Row>(adapter).*row.field;
  auto const* const changes = firstSyncChanges(adapter);
  auto const isNewer = [&](auto const& member) { return isNewerHere(changes, row, member.name()); };
  if constexpr (!Collection<Row>) {
    if (held && !isNewerHere(changes, row)) markChild(adapter, held.get());
  } else if constexpr (Owned<Row>) {
    for (auto const& member : held) {
      if (!isNewer(*member)) markChild(adapter, member.get());
    }
  } else {
    for (auto const& entry : held) {
      if (!isNewer(*entry)) entry->kelMarkedForDeletionIs(true);
    }
  }
}

/// A child that has no adapter here was never announced on this connection, unless this end has
/// only just made it.
template <Collection Row>
bool isStale(StateAdapter const& parent, Kel::NboAttrLog::Demuxer::FirstSyncChanges const* changes,
             Row const& row, typename Row::Element& element) {
  if (isNewerHere(changes, row, element.name())) return false;
  if constexpr (Owned<Row>) {
    auto const adapter = childAdapter(parent, element);
    return !adapter || adapter->kel_bitSet().bit(Kel::Kel_BitSet::Stale);
  } else {
    return element.kelMarkedForDeletion();
  }
}

/// Goes over the collection until it comes to rest: reactors may change it meanwhile. What one
/// throws waits in `notifications`, and the deletions go on. A failure of the library's own stops
/// them, and is thrown at once.
template <Collection Row>
void deleteStale(AdapterFor<Row>& adapter, Row const& row, Kel::FirstError& notifications) {
  Kel::Ptr<typename Row::Owner> const card = &ownerOf<Row>(adapter);
  auto const& collection = (*card).*row.field;
  auto const* const changes = firstSyncChanges(adapter);
  std::unordered_set<Kel::Name> deleted;  // A member that a reactor puts back stays.
  std::uint32_t version = 0;
  do {
    version = collection.version();
    for (auto const& element : collection) {
      if (!isMounted(adapter)) break;  // A reactor has ended the connection.
      if (!isStale(adapter, changes, row, *element) || !deleted.insert(element->name()).second) {
        continue;
      }
      notifications.take([&] {
        StateAdapter::IsActiveAnchor const noEcho(adapter);
        ((*card).*row.del)(element->name());
      });
    }
  } while (isMounted(adapter) && version != collection.version());
}

/// `handleAttrTransaction`, with what reactors throw left in `notifications`.
template <class Entity, class Below>
void handleMarker(AdapterOf<Entity>& adapter, Kel::AttributeId id, TransactionType type,
                  unsigned detail, Kel::FirstError& notifications) {
  Kel::Ptr<StateAdapter> const held(&adapter);
  if (!adapter.kelNotifierEntity()) return;

  if constexpr (anyOwnRow<Entity>([]<class Row>(Row const&) { return Container<Row>; })) {
    admitMarker(adapter, id, type);
    forEachOwnRow<Entity>([&]<class Row>(Row const& row) {
      if constexpr (Container<Row>) {
        if (row.id == id && type == TransactionType::Begin) markAll(adapter, row);
      }
      // A singleton has a record of its own that says that it is gone.
      if constexpr (Collection<Row>) {
        if (row.id == id && type == TransactionType::End) deleteStale(adapter, row, notifications);
      }
    });
  }
  adapter.Below::handleAttrTransaction(id, type, detail);
}

}  // namespace Inventory
