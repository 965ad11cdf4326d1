#pragma once

#include <selvane/InvSelvaneCard.h>

#include <set>
#include <string>

namespace Testing {

/// What `difference` compares, a line each, such as "maxFanFailuresAllowed 2" or "smbus 'bus1'". An
/// FPGA pin is one line, with its own attributes.
using Facts = std::set<std::string>;
Facts factsOf(Inventory::SelvaneCardBase const& card);

/// Every way in which two cards differ, a line each; empty if they are equal. It uses only the
/// typed accessors. Referenced entities are compared by name, and a domain's `parentDir` not at
/// all.
std::string difference(Inventory::SelvaneCardBase const& a, Inventory::SelvaneCardBase const& b);

}  // namespace Testing
