// The kinds of row in an attribute table, and the ways to walk a table.
//
// Each entity class X has a table `X::Attr`. Besides its rows, and `all` with the rows in the order
// of their definition, it gives the class's `qualifiedName` and its `Base`. Everything that is done
// to attributes is written once for each kind of row, and reaches the entity through the row.
#pragma once

#include <kel/entity/Entity.h>
#include <selvane/types/Collections.h>
#include <selvane/types/ConstructorArguments.h>

#include <string_view>
#include <tuple>
#include <type_traits>

namespace Inventory {

template <class Entity>
using Callback = void (Entity::NotifieeConst::*)();
template <class Entity>
using KeyedCallback = void (Entity::NotifieeConst::*)(Kel::Name);

enum class Kind {
  Value,
  Reference,
  OwnedSingleton,
  OwnedCollection,
  ReferenceCollection,
  // These have no callback, and are not logged.
  ConstructorArgument,
  WriteOnly,
  Redefined,
};

// The five kinds of state.

template <class Entity, class T>
struct Value {
  static constexpr Kind kind = Kind::Value;
  using Owner = Entity;
  using Type = T;

  Kel::AttributeId id;
  std::string_view name;
  T Entity::* field;
  void (Entity::*set)(std::conditional_t<std::is_scalar_v<T>, T, T const&>);
  Callback<Entity> callback;

  T const& get(Entity const& entity) const { return entity.*field; }
};

template <class Entity, class T>
struct Reference {
  static constexpr Kind kind = Kind::Reference;
  using Owner = Entity;
  using Type = T;

  Kel::AttributeId id;
  std::string_view name;
  Kel::Ptr<T> Entity::* field;
  void (Entity::*set)(Kel::Ptr<T> const&);
  Callback<Entity> callback;
};

template <class Entity, class Child>
struct OwnedSingleton {
  static_assert(kComparesItsArguments<Child>,
                "give a type with constructor arguments its own hasSameConstructorArguments");
  static constexpr Kind kind = Kind::OwnedSingleton;
  using Owner = Entity;
  using Type = Child;
  using Member = Child;

  Kel::AttributeId id;
  std::string_view name;
  Kel::Ptr<Child> Entity::* field;
  typename ArgumentsOf<Child>::template FindOrCreate<Entity, Child> findOrCreate;
  Kel::Ptr<Child> (Entity::*del)();
  Callback<Entity> callback;
};

template <class Entity, class Child>
struct OwnedCollection {
  static_assert(kComparesItsArguments<Child>,
                "give a type with constructor arguments its own hasSameConstructorArguments");
  static constexpr Kind kind = Kind::OwnedCollection;
  using Owner = Entity;
  using Type = Child;
  using Member = Child;
  using Element = Child;
  using Iterator = ElementIterator<Child>;

  Kel::AttributeId id;
  std::string_view name;
  Kel::HashMap<Child> Entity::* field;
  typename ArgumentsOf<Child>::template FindOrCreate<Entity, Child> findOrCreate;
  Kel::Ptr<Child> (Entity::*del)(Kel::Name);
  Kel::Ptr<Child> (Entity::*delAt)(Iterator&);
  void (Entity::*notify)(Kel::Name);
  KeyedCallback<Entity> callback;
  PendingKey Entity::NotifieeConst::* pending;

  static Child* memberOf(Child* element) { return element; }
};

template <class Entity, class Entry>
struct ReferenceCollection {
  static constexpr Kind kind = Kind::ReferenceCollection;
  using Owner = Entity;
  using Type = typename Entry::Target;
  using Member = Type;
  using Element = Entry;
  using Iterator = ReferenceIterator<Entry>;

  Kel::AttributeId id;
  std::string_view name;
  Kel::HashMap<Entry> Entity::* field;
  void (Entity::*add)(Kel::Ptr<Member> const&);
  Kel::Ptr<Member> (Entity::*del)(Kel::Name);
  Kel::Ptr<Member> (Entity::*delAt)(Iterator&);
  void (Entity::*notify)(Kel::Name);
  KeyedCallback<Entity> callback;
  PendingKey Entity::NotifieeConst::* pending;

  static Member* memberOf(Entry* element) { return targetOf(element); }
};

// The rows that are something else.

/// A value like any other, but that the runtime stores it and serves it by name.
template <class Entity>
struct Nondestructing {
  static constexpr Kind kind = Kind::Value;
  using Owner = Entity;
  using Type = bool;

  static constexpr Kel::AttributeId id = Kel::kIsNondestructingId;
  static constexpr std::string_view name = "isNondestructing";
  static constexpr auto set = &Entity::isNondestructingIs;
  static constexpr Callback<Entity> callback = &Entity::NotifieeConst::onIsNondestructing;

  static bool get(Entity const& entity) { return entity.isNondestructing(); }
};

/// `Field` is a value, or a `Kel::Ptr` to `T`.
template <class Entity, class T, class Field = T>
struct ConstructorArgument {
  static constexpr Kind kind = Kind::ConstructorArgument;
  using Type = T;

  Kel::AttributeId id;
  std::string_view name;
  Field Entity::* field;
};

/// A reference that is handed on, and not stored.
template <class Entity, class T>
struct WriteOnly {
  static constexpr Kind kind = Kind::WriteOnly;
  using Owner = Entity;
  using Type = T;

  Kel::AttributeId id;
  std::string_view name;
  void (Entity::*set)(Kel::Ptr<T> const&);
};

/// An attribute of the runtime that a class defines again for introspection.
template <class T>
struct Redefined {
  static constexpr Kind kind = Kind::Redefined;
  using Type = T;

  Kel::AttributeId id;
  std::string_view name;
};

inline constexpr Redefined<bool> kHasAttrLogInterface{Kel::kHasAttrLogInterfaceId,
                                                      "kelHasAttrLogInterface"};
inline constexpr Redefined<Kel::Name> kFwkKey{Kel::kFwkKeyId, "fwkKey"};

// Groups of kinds.

template <class Row>
concept Owned = Row::kind == Kind::OwnedSingleton || Row::kind == Kind::OwnedCollection;
template <class Row>
concept Collection = Row::kind == Kind::OwnedCollection || Row::kind == Kind::ReferenceCollection;
template <class Row>
concept Container = Owned<Row> || Collection<Row>;
/// Its changes are notified and replicated.
template <class Row>
concept Logged = Container<Row> || Row::kind == Kind::Value || Row::kind == Kind::Reference;
/// A row of the runtime that a class names again, under the runtime's number.
template <class Row>
concept OfTheRuntime =
    Row::kind == Kind::Redefined || std::is_same_v<Row, Nondestructing<typename Row::Owner>>;

// Walks.

template <class Entity>
using BaseOf = typename Entity::Attr::Base;
/// Whether the class derives directly from `Kel::Entity`.
template <class Entity>
inline constexpr bool kIsRoot = std::is_same_v<BaseOf<Entity>, Kel::Entity>;

/// Calls `visit` with each row that the class itself defines, until it returns true.
template <class Entity, class Visit>
constexpr bool anyOwnRow(Visit const& visit) {
  return std::apply([&](auto const&... row) { return (visit(row) || ...); }, Entity::Attr::all);
}

/// The same with the inherited rows too, which come last.
template <class Entity, class Visit>
constexpr bool anyRow(Visit const& visit) {
  if constexpr (kIsRoot<Entity>) {
    return anyOwnRow<Entity>(visit);
  } else {
    return anyOwnRow<Entity>(visit) || anyRow<BaseOf<Entity>>(visit);
  }
}

template <class Entity, class Visit>
constexpr void forEachOwnRow(Visit const& visit) {
  std::apply([&](auto const&... row) { (visit(row), ...); }, Entity::Attr::all);
}

/// `Kel::Entity` is at depth 1.
template <class Entity>
constexpr int depthOf() {
  if constexpr (std::is_same_v<Entity, Kel::Entity>) {
    return 1;
  } else {
    return depthOf<BaseOf<Entity>>() + 1;
  }
}

/// Whether the class's own rows in `all` are numbered 128 * depth + 2, + 3, ... in that order, the
/// runtime's rows apart. It fails for two rows of one number too.
template <class Entity>
constexpr bool isNumberedInOrder() {
  Kel::AttributeId next = 128 * depthOf<Entity>() + 2;
  bool inOrder = true;
  forEachOwnRow<Entity>([&]<class Row>(Row const& row) {
    if constexpr (!OfTheRuntime<Row>) {
      inOrder = inOrder && row.id == next;
      ++next;
    }
  });
  return inOrder;
}

template <class Entity, std::size_t Index = 0, class Visit>
constexpr void forEachOwnRowBackwards(Visit const& visit) {
  if constexpr (Index < std::tuple_size_v<decltype(Entity::Attr::all)>) {
    forEachOwnRowBackwards<Entity, Index + 1>(visit);
    visit(std::get<Index>(Entity::Attr::all));
  }
}

/// The inherited rows come first.
template <class Entity, class Visit>
constexpr void forEachRow(Visit const& visit) {
  if constexpr (!kIsRoot<Entity>) forEachRow<BaseOf<Entity>>(visit);
  forEachOwnRow<Entity>(visit);
}

/// The member under `key`, or the entity that is referred to under it. Null if there is none.
template <Collection Row>
typename Row::Member* findMember(typename Row::Owner const& card, Row const& row,
                                 Kel::Name const& key) {
  return Row::memberOf((card.*row.field).find(key));
}

/// Calls the card's virtual find-or-create operation.
template <Owned Row>
Kel::Ptr<typename Row::Member> findOrCreate(typename Row::Owner& card, Row const& row,
                                            Kel::Name const& name,
                                            ArgumentsOf<typename Row::Member> const& arguments) {
  return std::apply([&](auto const&... value) { return (card.*row.findOrCreate)(name, value...); },
                    arguments.values());
}

/// `attributeString` for the class `Entity`.
template <class Entity>
Kel::String8 nameOfAttribute(Entity const& entity, Kel::AttributeId id) {
  std::string_view name;
  anyRow<Entity>([&]<class Row>(Row const& row) {
    if (row.id == id && Row::kind != Kind::WriteOnly) name = row.name;
    return row.id == id;
  });
  return name.empty() ? entity.Kel::Entity::attributeString(id) : name;
}

}  // namespace Inventory
