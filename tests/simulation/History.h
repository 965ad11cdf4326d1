// One random history of four nodes in one process:
//
//     source --- relay --- replica
//        `------ mirror
//
// The mirror's connection keeps the ids of the source's entities alive while the relay's is broken,
// and the other way round. Writers.h says in which directions the changes flow.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace Simulation {

/// Returns the first property that did not hold; empty if all did. The steps go to `log`, which may
/// be null.
std::string runHistory(std::uint64_t seed, std::ostream* log);

}  // namespace Simulation
