#pragma once

#include <selvane/InvSelvaneCard.h>

#include <string>

namespace Testing {

/// Every way in which two cards differ, a line each; empty if they are equal. It uses only the
/// typed accessors. Referenced entities are compared by name, and a domain's `parentDir` not at
/// all.
std::string difference(Inventory::SelvaneCardBase const& a, Inventory::SelvaneCardBase const& b);

}  // namespace Testing
