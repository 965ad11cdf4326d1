// How an attribute is changed, once for each kind. Every change stores first, and then notifies.
//
// An entity that a change displaces is let go only after the notification. Reactors to its death
// may change the card, and a state adapter would take their change for the record that it is
// applying.
#pragma once

#include <kel/entity/ChangeWalk.h>
#include <kel/entity/Path.h>
#include <selvane/types/Attribute.h>
#include <selvane/types/SelvaneCardBase.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Inventory {

/// Calls the row's callback on each reactor that has it. `key` is a collection's, or nothing.
/// Inlined into a mutator, the row becomes a constant.
template <class Row, class... Key>
[[gnu::always_inline]] inline void notify(typename Row::Owner& entity, Row const& row,
                                          Key const&... key) {
  using Reactor = typename Row::Owner::NotifieeConst;
  Kel::walkNotifiees(entity, row.id, [&](Kel::PtrInterface::NotifieeConst& notifiee) {
    if (notifiee.hasClassTag(Reactor::kClassTag)) {
      (static_cast<Reactor&>(notifiee).*row.callback)(key...);
    }
  });
}

// Values and references.

template <class Row, class T>
[[gnu::always_inline]] inline void assign(typename Row::Owner& entity, Row const& row,
                                          T const& value) {
  if (value == entity.*row.field) return;
  [[maybe_unused]] T const displaced = std::exchange(entity.*row.field, value);
  notify(entity, row);
}

template <class Entity>
void assign(Entity& entity, Nondestructing<Entity> const& row, bool value) {
  if (value == entity.isNondestructing()) return;
  Kel::Ptr<Entity> const held(&entity);  // At a count of zero it dies after the walk, not before.
  entity.Kel::PtrInterface::isNondestructingIs(value);
  notify(entity, row);
}

// The constructor arguments of an owned child.

/// Whether `entity` was made from these arguments.
template <class Child, class... Arguments>
bool isMadeOf(Child const& entity, Arguments const&... arguments) {
  return ArgumentsOf<Child>::of(entity).values() == std::tie(arguments...);
}

[[noreturn]] void throwOtherArgument(Kel::Name const& name, std::string_view parameter,
                                     Kel::String8 const& given, Kel::String8 const& current);

template <class T>
Kel::String8 strepOf(T const& value) {
  if constexpr (std::is_pointer_v<T>) {
    return Kel::valueToStrepOfRawPtr(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(+value);  // The `+` shows an `unsigned char` as a number.
  } else {
    return Kel::valueToStrep(value);
  }
}

/// Throws `Kel::NameInUseException`, naming the first argument that differs, unless `existing` was
/// made from these arguments.
template <class Child, class... Arguments>
void checkSameArguments(Child const& existing, Arguments const&... given) {
  using Of = ArgumentsOf<Child>;
  std::size_t parameter = 0;  // The name's.
  auto const check = [&](auto const& value, auto const& held) {
    ++parameter;
    if (value == held) return;
    throwOtherArgument(existing.name(), Of::parameters[parameter].name, strepOf(value),
                       strepOf(held));
  };
  std::apply([&](auto const&... held) { (check(given, held), ...); }, Of::of(existing).values());
}

// Owned singletons.

template <class Card, class Child, class... Arguments>
Kel::Ptr<Child> newChild(Card& card, OwnedSingleton<Card, Child> const& row, Kel::Name name,
                         Arguments const&... arguments) {
  auto child = Kel::makePtr<Child>(std::move(name), arguments...);
  child->parentAttrIdIs(row.id);
  child->parentIs(&card);
  return child;
}

template <class Card, class Child, class... Arguments>
Kel::Ptr<Child> findOrCreateChild(Card& card, OwnedSingleton<Card, Child> const& row,
                                  Kel::Name name, Arguments const&... arguments) {
  Kel::Ptr<Child>& current = card.*row.field;
  if (current && current->name() == name && isMadeOf(*current, arguments...)) return current;
  Kel::Ptr<Child> child = newChild(card, row, std::move(name), arguments...);
  if (current) current->parentIs(nullptr);
  Kel::Ptr<Child> const displaced = std::exchange(current, child);
  notify(card, row);
  return child;
}

template <class Card, class Child>
Kel::Ptr<Child> deleteChild(Card& card, OwnedSingleton<Card, Child> const& row) {
  Kel::Ptr<Child> child = std::move(card.*row.field);
  if (!child) return nullptr;
  child->parentIs(nullptr);
  notify(card, row);
  return child;
}

// Owned collections.

template <class Card, class Child, class... Arguments>
Kel::Ptr<Child> newMember(Card& card, OwnedCollection<Card, Child> const& row, Kel::Name name,
                          Arguments const&... arguments) {
  auto member = Kel::makePtr<Child>(std::move(name), arguments...);
  member->parentAttrIdIs(row.id);
  (card.*row.field).newMember(*member);
  member->parentIs(&card);
  return member;
}

template <class Card, class Child, class... Arguments>
Kel::Ptr<Child> findOrCreateMember(Card& card, OwnedCollection<Card, Child> const& row,
                                   Kel::Name name, Arguments const&... arguments) {
  if (Child* const existing = findMember(card, row, name)) {
    checkSameArguments(*existing, arguments...);
    return existing;
  }
  Kel::Ptr<Child> member = newMember(card, row, name, arguments...);
  (card.*row.notify)(std::move(name));
  return member;
}

// Reference collections.

template <class Card, class Entry>
Kel::Ptr<Entry> newEntry(Card& card, ReferenceCollection<Card, Entry> const& row,
                         Kel::Ptr<typename Entry::Target> const& value) {
  auto entry = Kel::makePtr<Entry>(value);
  (card.*row.field).newMember(*entry);
  return entry;
}

[[noreturn]] void throwNullParameter(std::string_view type, std::string_view attribute);

template <class Card, class Row>
void addReference(Card& card, Row const& row, Kel::Ptr<typename Row::Member> const& value) {
  if (!value) throwNullParameter(Card::Attr::qualifiedName, row.name);
  Kel::Ptr<typename Row::Member> displaced;
  Kel::Name key = value->name();
  if (auto* const entry = (card.*row.field).find(key)) {
    if (entry->value_ == value) return;
    displaced = std::exchange(entry->value_, value);
  } else {
    newEntry(card, row, value);
  }
  (card.*row.notify)(std::move(key));
}

// Both kinds of collection.

/// Null, and nothing happens, if `element` is null or is not in this collection.
template <Collection Row>
Kel::Ptr<typename Row::Member> deleteElement(typename Row::Owner& card, Row const& row,
                                             typename Row::Element* element) {
  auto const removed = element ? (card.*row.field).deleteMemberG(*element) : nullptr;
  if (!removed) return nullptr;
  Kel::Ptr<typename Row::Member> member = Row::memberOf(element);
  if constexpr (Owned<Row>) member->parentIs(nullptr);
  (card.*row.notify)(member->name());
  return member;
}

template <Collection Row>
Kel::Ptr<typename Row::Member> deleteMember(typename Row::Owner& card, Row const& row,
                                            Kel::Name const& key) {
  return deleteElement(card, row, (card.*row.field).find(key));
}

template <Collection Row>
Kel::Ptr<typename Row::Member> deleteMember(typename Row::Owner& card, Row const& row,
                                            typename Row::Iterator const& iterator) {
  return deleteElement(card, row, iterator.element().get());
}

template <Collection Row>
void deleteAll(typename Row::Owner& card, Row const& row) {
  for (typename Row::Iterator iterator(card.*row.field, card); iterator; iterator.advance()) {
    (card.*row.delAt)(iterator);
  }
}

// The death of a card.

/// Level by level, from `Card` down: the owned children leave with notifications, and then the
/// references go silently.
template <class Card>
void emptyAttributes(Card& card) {
  forEachOwnRow<Card>([&]<class Row>(Row const& row) {
    if constexpr (Row::kind == Kind::OwnedSingleton) (card.*row.del)();
    if constexpr (Row::kind == Kind::OwnedCollection) deleteAll(card, row);
  });
  forEachOwnRowBackwards<Card>([&]<class Row>(Row const& row) {
    if constexpr (Row::kind == Kind::Reference) card.*row.field = nullptr;
    if constexpr (Row::kind == Kind::ReferenceCollection) (card.*row.field).clear();
  });
  if constexpr (!kIsRoot<Card>) emptyAttributes<BaseOf<Card>>(card);
}

// What reactors put back meanwhile goes with the fields, when nothing leads to the card any more.
template <class Card>
void SelvaneCardBase::dismantle(Card& card) {
  if (std::exchange(dismantled_, true)) return;
  markDying();
  emptyAttributes(card);
  severLinks();
}

}  // namespace Inventory
