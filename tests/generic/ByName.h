// Shorthand for a client that knows types and attributes only by name.
#pragma once

#include <kel/generic/ArgumentList.h>
#include <kel/generic/Cursor.h>

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Testing {

using Interface = Kel::Ptr<Kel::GenericIf>;
using Key = Kel::Ptr<Kel::GenericIf const>;
using Op = Kel::GenericIf::AttributeOp;
using Strings = std::vector<std::string>;
using Kel::genericList;
using Kel::genericValue;
using testing::ElementsAre;
using testing::IsEmpty;

// `type("PciFpga")` looks up "Inventory::PciFpga".
inline Kel::Ptr<Kel::KelType const> type(std::string const& shortName) {
  return Kel::validPtr<Kel::KelType const>(Kel::KelType::typeNode("Inventory::" + shortName));
}

// A cursor's key has to be a `name`: `text("x")` in its place is refused with a type error, though
// both are made from a string.
inline Interface name(Kel::Name text) { return genericValue(std::move(text)); }
inline Interface text(Kel::String8 text) { return genericValue(std::move(text)); }

// The entity's name is the one constructor argument.
inline Interface create(std::string const& typeName, Kel::Name entityName) {
  return type(typeName)->genericIf(genericList({name(std::move(entityName))}).get(), false);
}

template <class T>
Interface wrap(Kel::Ptr<T> const& entity, bool isConst = false) {
  return Kel::KelType::genericIf(entity.get(), isConst);
}

inline Kel::Ptr<Kel::Entity> entityIn(Key const& interface) {
  return Kel::entityOf<Kel::Entity>(interface.get());
}

// Looks up the attribute's id by its name on each call. `key` stays null for an attribute that is
// no collection, and `value` for an operation that needs none.
inline Interface ask(Interface const& interface, Kel::String8 const& attribute, Op::OpId op,
                     Key const& key = nullptr, Interface const& value = nullptr) {
  return interface->attributeOp({interface->attributeId(attribute), op}, key, value);
}

inline Interface get(Interface const& interface, Kel::String8 const& attribute,
                     Key const& key = nullptr) {
  return ask(interface, attribute, Op::Get, key);
}

inline Interface set(Interface const& interface, Kel::String8 const& attribute,
                     Interface const& value) {
  return ask(interface, attribute, Op::Set, nullptr, value);
}

template <class T>
T as(Key const& value) {
  return Kel::valueOf<T>(*Kel::validPtr(value));
}

/// The keys from the cursor's position on.
inline Strings keysFrom(Kel::GenericIf::AttributeIteratorConst cursor) {
  Strings keys;
  for (; cursor; ++cursor) keys.push_back(as<Kel::Name>(cursor.key()).str());
  return keys;
}

/// Notes what it hears as "392", "407[key]" or "392 failed".
class Listener : public Kel::GenericIf::Client {
 public:
  void onAttribute(Kel::AttributeId id) override { note(std::to_string(id)); }
  void onAttribute(Kel::AttributeId id, Key const& key) override {
    // Set before `note`, whose action may already read it.
    lastKey = key;
    note(std::to_string(id) + "[" + as<Kel::Name>(key).str() + "]");
  }
  // Goes around `note`, so a failure does not use up the action that `whenNextTold` has set.
  void onNotificationException(Kel::AttributeId id) override {
    notes_.push_back(std::to_string(id) + " failed");
  }

  /// What it has heard since the last call.
  Strings heard() { return std::exchange(notes_, {}); }
  /// Runs `action` within the next notification, and in that one only.
  void whenNextTold(std::function<void()> action) { action_ = std::move(action); }

  // The key of the latest notification that had one. `heard` does not reset it.
  Key lastKey;

 private:
  void note(std::string line) {
    notes_.push_back(std::move(line));
    // The action is taken out before it runs. If it sets off another notification, that one is
    // noted but does not run it again, and an action that it sets itself is kept for the next.
    if (auto const action = std::exchange(action_, nullptr)) action();
  }

  Strings notes_;
  std::function<void()> action_;
};

inline Kel::Ptr<Listener> listenTo(Interface const& interface) {
  auto listener = Kel::makePtr<Listener>();
  interface->clientIs(listener);
  return listener;
}

/// Matches a function that throws an `Exception` with exactly that message.
template <class Exception>
auto refusedWith(std::string const& message) {
  // The matcher calls the function itself, so a test hands over a lambda and not a result.
  return testing::ThrowsMessage<Exception>(testing::StrEq(message));
}

// `typeError("name")` expects the message "type error: name".
inline auto typeError(std::string const& subject) {
  return refusedWith<Kel::TypeException>("type error: " + subject);
}

inline auto tooManyArguments(std::string const& subject) {
  return refusedWith<Kel::UnknownArgException>("unknown argument: too many for " + subject);
}

}  // namespace Testing
