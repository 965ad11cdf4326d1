// The entities that the fuzzed connection holds before the first byte of an input arrives.
#pragma once

#include <support/Pump.h>

namespace Testing {

/// The scene's entities have the odd ids from 3 up, and leave some below this limit free.
inline constexpr std::uint64_t kIdLimit = 64;

/// A card of each type, with something in every kind of attribute.
struct Scene {
  /// Attaches the cards to `link`, under ids that are the same every time. The first scene aborts,
  /// naming the rows, if a class has a kind of container or reference in whose rows of the class's
  /// own no card has anything.
  explicit Scene(Connection& link);

  std::vector<Kel::Ptr<Kel::Entity>> cards() const {
    return {base, supervisor, slave, line, fabric};
  }
  /// Has `entity` go by the next of those ids on the link.
  void number(Kel::Ptr<Kel::Entity> const& entity);

  Connection& link;
  std::uint64_t lastId = 1;
  Kel::Ptr<Inventory::SelvaneCardBase> base;
  Kel::Ptr<Inventory::SelvaneSupervisor> supervisor;
  Kel::Ptr<Inventory::SelvaneSlaveCard> slave;
  Kel::Ptr<Inventory::SelvanePcieLinecard> line;
  Kel::Ptr<Inventory::SelvanePcieFabriccard> fabric;
};

/// Flushes until nothing more comes, and returns what did.
Bytes drain(Connection& link);

}  // namespace Testing
