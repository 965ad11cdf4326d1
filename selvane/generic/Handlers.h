// How a change of each kind of attribute reaches generic clients, at once or in a replay.
#pragma once

#include <kel/generic/GenericIfEntity.h>
#include <selvane/types/Attribute.h>
#include <selvane/types/Relayed.h>

namespace Inventory {

using RelayedGenericIf = Relayed<Kel::GenericIfEntity>;

void announce(Kel::GenericIf& interface, Kel::AttributeId id);
void announceMember(Kel::GenericIf& interface, Kel::AttributeId id, PendingKey& pending,
                    Kel::Name const& key);
/// One deferred change comes out with its key, and more as a change of the whole collection.
void replayCollection(Kel::GenericIf& interface, Kel::AttributeId id, PendingKey& pending,
                      bool whole);

/// Only the registered relay hears of changes, so it has the pending keys of every level.
template <Collection Row>
PendingKey& pendingKeyOf(RelayedGenericIf const& interface, Row const& row) {
  return static_cast<typename Row::Owner::NotifieeConst&>(interface.ownRelay()).*row.pending;
}

template <Collection Row>
void announce(RelayedGenericIf& interface, Row const& row, Kel::Name const& key) {
  announceMember(interface, row.id, pendingKeyOf(interface, row), key);
}

template <Logged Row>
void announce(RelayedGenericIf& interface, Row const& row) {
  if (interface.actsm()) announce(interface, row.id);  // Most interfaces never have a client.
}

template <Logged Row>
void replay(RelayedGenericIf& interface, Row const& row, bool whole) {
  if constexpr (Collection<Row>) {
    replayCollection(interface, row.id, pendingKeyOf(interface, row), whole);
  } else {
    announce(interface, row);
  }
}

}  // namespace Inventory
