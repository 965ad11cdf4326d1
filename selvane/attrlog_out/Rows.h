// How an algorithm gets from a row of the attribute table to the state adapter's part in it.
#pragma once

#include <selvane/attrlog_out/StateAdapters.h>
#include <selvane/types/Tables.h>

#include <array>

namespace Inventory {

using StateAdapter = Kel::Entity::KelNboAttrLogSa;
using TransactionType = Kel::StreamAdapter::AttrTransactionType;

template <class Entity>
using AdapterOf = typename Entity::KelNboAttrLogSa;
/// The adapter class of the level that declares the row.
template <class Row>
using AdapterFor = AdapterOf<typename Row::Owner>;

/// The adapter must have an entity.
template <class Row>
typename Row::Owner& ownerOf(AdapterFor<Row> const& adapter) {
  return static_cast<typename Row::Owner&>(*adapter.kelNotifierEntity());
}

/// Runs the adapter's virtual writer of the row, the way a change does. `key` is a collection's, or
/// nothing.
template <Logged Row, class... Key>
void runWriter(AdapterFor<Row>& adapter, Row const& row, Key const&... key) {
  (static_cast<typename Row::Owner::NotifieeConst&>(adapter.ownRelay()).*row.callback)(key...);
}

/// The adapter that `child` has on `parent`'s output, if it is of the child's own class.
template <class Child>
Kel::Ptr<AdapterOf<Child>> childAdapter(StateAdapter const& parent, Child& child) {
  if (!parent.nboAttrLogOut()) return nullptr;
  return Kel::dynamicPtrCast<AdapterOf<Child>>(child.stateAdapterOn(*parent.nboAttrLogOut()));
}

// Dirty bits.

/// The numbers of the logged attributes that the class itself declares, in ascending order.
template <class Entity>
constexpr auto loggedIds() {
  constexpr std::size_t count =
      std::apply([]<class... Row>(Row const&...) { return (std::size_t{Logged<Row>} + ...); },
                 Entity::Attr::all);
  static_assert(count <= 32, "a class level has one dirty word");
  std::array<Kel::AttributeId, count> ids{};
  std::size_t index = 0;
  forEachOwnRow<Entity>([&]<class Row>(Row const& row) {
    if (Logged<Row>) ids[index++] = row.id;
  });
  return ids;
}

template <class Entity>
KEL_HIDDEN inline constexpr auto kLoggedIds = loggedIds<Entity>();

template <Logged Row>
constexpr unsigned dirtyBitOf(Row const& row) {
  unsigned index = 0;
  while (kLoggedIds<typename Row::Owner>[index] != row.id) ++index;
  return index;
}

/// The word of the level `Entity` in a flow-out of that class, or of a derived one.
template <class Entity>
DirtyBits& dirtyWordOf(Kel::NboAttrLog::FlowOut& flowOut) {
  auto& typed = static_cast<typename AdapterOf<Entity>::FlowOut&>(flowOut);
  if constexpr (kIsRoot<Entity>) {
    return typed.kelDirtyBitSet0();
  } else if constexpr (kIsRoot<BaseOf<Entity>>) {
    return typed.kelDirtyBitSet1();
  } else {
    return typed.kelDirtyBitSet2();
  }
}

template <Logged Row>
void dirtyIs(Kel::NboAttrLog::FlowOut& flowOut, Row const& row, bool dirty) {
  dirtyWordOf<typename Row::Owner>(flowOut).bitIs(dirtyBitOf(row), dirty);
}

/// Marks each attribute of the level whose number is at least `start`. A negative one marks none.
template <class Entity>
void markFrom(DirtyBits& word, Kel::AttributeId start) {
  unsigned index = 0;
  for (Kel::AttributeId const id : kLoggedIds<Entity>)
    word.bitIs(index++, start >= 0 && start <= id);
}

}  // namespace Inventory
