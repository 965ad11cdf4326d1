/*
 * Flattens the watched entities into a list of numbers, so that two moments can be compared with
 * `==`, and finds leaks through weak pointers. `state` walks the entities in the order in which
 * they were first watched and has a `Recorder` go through their table rows. Two states are
 * comparable only if no entity was added in between, so `watch` comes before the first of them.
 */
#include <fuzz/Witness.h>

#include <selvane/types/Tables.h>

#include <algorithm>

namespace Testing {
namespace {

using namespace Inventory;

// `difference` would do for cards, but this runs before every record, and also sees an entity
// replaced by its namesake and the marks that a begin marker leaves on references.
struct Recorder {
  Witness::State state;

  void add(std::uintptr_t number) { state.push_back(number); }
  void add(Zorvik::EthAddr const& address) {
    for (std::uint8_t const octet : address.octets()) add(octet);
  }
  template <class T>
  void add(Kel::Ptr<T> const& object) {
    // Just the address: a namesake in the object's place shows, a change inside the object does
    // not.
    add(reinterpret_cast<std::uintptr_t>(object.get()));
  }
  template <class T>
  void add(Kel::HashMap<T> const& collection) {
    add(collection.version());
    for (auto const& element : collection) {
      add(element->kelMarkedForDeletion());
      if constexpr (requires { element->value(); }) add(element->value());
      if constexpr (requires { element->synchronised(); }) add(element->synchronised());
    }
  }
  template <class... Items>
  void addAll(Items const&... items) {
    (add(items), ...);
  }

  /// The rows are read from the tables, so that none is left out.
  template <class Entity>
  void addRowsOf(Entity const& entity) {
    forEachOwnRow<Entity>([&]<class Row>(Row const& row) {
      if constexpr (Logged<Row> && !OfTheRuntime<Row>) add(entity.*row.field);
    });
  }

  void addEntity(Kel::Entity const& entity) {
    addAll(entity.isNondestructing(), entity.parent());
    if (auto const* dir = dynamic_cast<Kel::Dir const*>(&entity)) add(dir->entries());
    // A card matches its own class and its bases. Each pass adds a class's own rows, so the
    // inherited ones come from the passes for the bases.
    forEachType([&]<class Entity>(std::type_identity<Entity>) {
      if (auto const* typed = dynamic_cast<Entity const*>(&entity)) addRowsOf(*typed);
    });
  }
};

}  // namespace

void Witness::watch(Kel::Entity* entity) {
  // The pointer to a dead entity yields null, so a new entity at the same address is still added.
  auto const isIt = [&](auto const& watched) { return watched.get() == entity; };
  if (entity && std::ranges::none_of(entities_, isIt)) entities_.emplace_back(entity);
}

void Witness::watchPins() {
  // `watch` appends to the list that is being walked. A `std::list` allows that, while a vector
  // could invalidate the iterators.
  for (auto const& entity : entities_) {
    if (auto const* card = dynamic_cast<SelvaneSlaveCard const*>(entity.get())) {
      for (auto const& pin : card->fpgaCrcCriticalPin()) watch(pin.get());
    }
  }
}

Witness::State Witness::state() const {
  Recorder recorder;
  for (auto const& entity : entities_) {
    if (entity.get()) recorder.addEntity(*entity.get());
  }
  return std::move(recorder.state);
}

bool Witness::allDie() {
  for (auto const& entity : entities_) {
    if (entity.get()) entity.get()->isNondestructingIs(false);
  }
  // Looked at after the loop, since an entity may be held by one whose flag is cleared later.
  return std::ranges::none_of(entities_, [](auto const& entity) { return entity.get(); });
}

}  // namespace Testing
