// The state adapters of all six classes.
#pragma once

#include <selvane/attrlog_out/FpgaPinSa.h>
#include <selvane/attrlog_out/SelvaneCardBaseSa.h>
#include <selvane/attrlog_out/SelvanePcieFabriccardSa.h>
#include <selvane/attrlog_out/SelvanePcieLinecardSa.h>
#include <selvane/attrlog_out/SelvaneSlaveCardSa.h>
#include <selvane/attrlog_out/SelvaneSupervisorSa.h>

namespace Inventory {

/// The bits of its flag word that a state adapter may pass on to those of its children. The others
/// speak of what the adapter itself is doing.
constexpr Kel::Kel_BitSet childFlagMask() noexcept {
  using Bits = Kel::Kel_BitSet;
  return ~Bits::of(Bits::Active, Bits::Stale, Bits::Private0, Bits::Private1, Bits::Private2,
                   Bits::ChangingSyncMode);
}

}  // namespace Inventory
