// `attributeOp` for each kind of attribute. Every check comes before the first change.
#pragma once

#include <kel/generic/ArgumentList.h>
#include <kel/generic/GenericIfEntity.h>
#include <selvane/types/Attribute.h>

namespace Inventory {

using AttributeOp = Kel::GenericIf::AttributeOp;
using Result = Kel::Ptr<Kel::GenericIf>;

/// The arguments of `attributeOp`, and what is needed of the interface: a client that the operation
/// notifies may let go of that.
struct Request {
  AttributeOp const& op;
  Kel::Ptr<Kel::GenericIf const> const& key;
  Kel::Ptr<Kel::GenericIf> const& value;
  bool isConst;

  template <class T>
  Result result(Kel::Ptr<T> const& entity) const {
    return Kel::KelType::genericIf(entity.get(), isConst);
  }
  template <class T>
  Result result(T const& plainValue) const {
    return Kel::genericValue(plainValue, isConst);
  }

  void checkNoKey(std::string_view attribute) const {
    Kel::GenericIfEntity::checkNoKey(attribute, key);
  }
  Kel::Name name() const { return Kel::GenericIfEntity::nameIn(key); }
  [[noreturn]] void refuse(std::string_view attribute) const {
    Kel::GenericIf::throwOpNotSupportedException(attribute, op.op, false);
  }
};

// The constructor arguments that follow a name.

inline void readArguments(Kel::ArgumentReader& /*list*/, NoArguments& /*arguments*/) {}

inline void readArguments(Kel::ArgumentReader& list, DomainArguments& arguments) {
  arguments.parentDir = list.nextEntity<Kel::Dir>("parentDir");
}

inline void readArguments(Kel::ArgumentReader& list, FpgaPinArguments& arguments) {
  arguments.gpioPin = list.nextEntity<GpioPin>("gpioPin");
  arguments.fpgaName = list.nextValue<Kel::String8>("fpgaName");
}

template <Owned Row>
Result create(typename Row::Owner& card, Row const& row, Request const& request) {
  Kel::ArgumentReader list(request.value.get());
  auto const name = list.nextValue<Kel::Name>("name");
  ArgumentsOf<typename Row::Member> arguments;
  readArguments(list, arguments);
  list.finish(row.name);
  return request.result(findOrCreate(card, row, name, arguments));
}

// The kinds.

template <class Entity, class T>
Result operate(Entity& entity, Value<Entity, T> const& row, Request const& request) {
  return Kel::GenericIfEntity::valueOp(row.name, request.op, request.key, request.value,
                                       request.isConst, row.get(entity),
                                       [&](T const& value) { (entity.*row.set)(value); });
}

template <class Entity, class T, class Field>
Result operate(Entity& entity, ConstructorArgument<Entity, T, Field> const& row,
               Request const& request) {
  Kel::GenericIfEntity::checkPlainGet(row.name, request.op, request.key);
  return request.result(entity.*row.field);
}

template <class Row>
Result setReference(typename Row::Owner& card, Row const& row, Request const& request) {
  request.checkNoKey(row.name);
  if (request.op.op != AttributeOp::Set) request.refuse(row.name);
  (card.*row.set)(Kel::entityOf<typename Row::Type>(request.value.get()));
  return nullptr;
}

template <class Card, class T>
Result operate(Card& card, WriteOnly<Card, T> const& row, Request const& request) {
  return setReference(card, row, request);
}

template <class Card, class T>
Result operate(Card& card, Reference<Card, T> const& row, Request const& request) {
  if (request.op.op == AttributeOp::Get && !request.key) return request.result(card.*row.field);
  return setReference(card, row, request);
}

template <class Card, class Child>
Result operate(Card& card, OwnedSingleton<Card, Child> const& row, Request const& request) {
  request.checkNoKey(row.name);
  switch (request.op.op) {
    case AttributeOp::Get:
      return request.result(card.*row.field);
    case AttributeOp::Set:
      return create(card, row, request);
    case AttributeOp::Delete:
      return request.result((card.*row.del)());
    default:
      request.refuse(row.name);
  }
}

template <Collection Row>
Result operate(typename Row::Owner& card, Row const& row, Request const& request) {
  switch (request.op.op) {
    case AttributeOp::Get:
      return request.result(Kel::Ptr(findMember(card, row, request.name())));
    case AttributeOp::Count:
      return request.result((card.*row.field).size());
    case AttributeOp::Version:
      return request.result((card.*row.field).version());
    case AttributeOp::Contains:
      return request.result(findMember(card, row, request.name()) != nullptr);
    case AttributeOp::Set:
      request.checkNoKey(row.name);
      if constexpr (Owned<Row>) {
        return create(card, row, request);
      } else {
        (card.*row.add)(Kel::entityOf<typename Row::Member>(request.value.get()));
        return nullptr;
      }
    case AttributeOp::Delete:
      return request.result((card.*row.del)(request.name()));
    default:
      request.refuse(row.name);
  }
}

/// The rows that are served here. The runtime serves its own attributes.
template <class Row, class Entity>
concept Operable = requires(Entity& entity, Row const& row, Request const& request) {
  operate(entity, row, request);
};

}  // namespace Inventory
