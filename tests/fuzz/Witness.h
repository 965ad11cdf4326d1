#pragma once

#include <selvane/InvSelvaneCard.h>

#include <cstdint>
#include <list>
#include <vector>

namespace Testing {

/// Keeps an eye on entities, without keeping them alive.
class Witness {
 public:
  /// Numbers and addresses, of which at least one differs after any change.
  using State = std::vector<std::uintptr_t>;

  /// Ignores null, and an entity that it watches already.
  void watch(Kel::Entity* entity);
  /// Watches the FPGA pins of the cards that it watches: a record that makes a pin anew gives the
  /// new one the old one's flag without addressing it.
  void watchPins();
  State state() const;

  /// Lets those die that live only because they are nondestructing, and tells whether all are gone
  /// then. Whatever is left has leaked.
  bool allDie();

 private:
  std::list<Kel::WeakPtr<Kel::Entity>> entities_;
};

}  // namespace Testing
