// The flag word of a notifiee. Most of its bits mean something only on a state adapter.
#pragma once

#include <kel/core/Export.h>

#include <cstdint>

namespace Kel {

class KEL_EXPORT Kel_BitSet {
 public:
  enum Bit : int {
    /// Local changes are refused instead of written.
    ReadOnly = 2,
    /// The peer's records are refused instead of applied.
    ReadOnlyProxy = 3,
    /// A record is being applied. The first writer that sees this clears it and writes nothing,
    /// which is what keeps a change from being echoed.
    Active = 4,
    /// The child has not been announced again since a transaction on its collection began.
    Stale = 5,
    /// The adapter is to hold its entity weakly.
    WeakReference = 6,
    /// Nothing is written.
    Muted = 8,
    /// Three bits that are left to an adapter's creator, and that children do not inherit.
    Private0 = 10,
    Private1 = 11,
    Private2 = 12,
    /// The peer's sync mode is being applied, and writers return at once.
    ChangingSyncMode = 13,
    /// The notifiee was registered when its notification was switched off.
    WasRegistered = 19,
    /// The writers decide by the output's room, and do not ask `prepareImmediateTransmission`.
    WriterDecides = 20,
    Reserved0 = 21,
    /// The adapter's flow-out is being served.
    HandlingFlowOut = 22,
    Reserved1 = 24,
    /// A child whose adapter exists is not announced again.
    AnnounceOnce = 25,
    /// Set in every notifiee. Without it nothing is written.
    IsNotifiee = 26,
    /// With `WriterDecides`: every change waits for a flush.
    ForcedDeferral = 27,
  };

  constexpr Kel_BitSet() noexcept = default;
  constexpr explicit Kel_BitSet(std::uint32_t value) noexcept : value_(value) {}

  /// The word in which just these bits are set.
  template <class... Bits>
  static constexpr Kel_BitSet of(Bits... bits) noexcept {
    return Kel_BitSet((0U | ... | (1U << bits)));
  }

  /// The bits that finding an adapter again replaces. The others are the adapter's own.
  static constexpr Kel_BitSet notificationBitMask() noexcept {
    return ~of(WriterDecides, Reserved0, HandlingFlowOut, Reserved1, IsNotifiee);
  }

  constexpr std::uint32_t value() const noexcept { return value_; }
  constexpr bool bit(int bit) const noexcept { return ((value_ >> bit) & 1U) != 0; }
  constexpr void bitIs(int bit, bool set) noexcept { bitsAre(of(bit), set ? of(bit) : of()); }
  constexpr bool isActive() const noexcept { return bit(Active); }
  constexpr void isActiveIs(bool active) noexcept { bitIs(Active, active); }

  /// Takes the bits that `mask` selects from `source`.
  constexpr void bitsAre(Kel_BitSet mask, Kel_BitSet source) noexcept {
    *this = (*this & ~mask) | (source & mask);
  }

  constexpr Kel_BitSet operator~() const noexcept { return Kel_BitSet(~value_); }
  constexpr Kel_BitSet operator&(Kel_BitSet other) const noexcept {
    return Kel_BitSet(value_ & other.value_);
  }
  constexpr Kel_BitSet operator|(Kel_BitSet other) const noexcept {
    return Kel_BitSet(value_ | other.value_);
  }
  constexpr bool operator==(Kel_BitSet const&) const noexcept = default;

 private:
  std::uint32_t value_ = 0;
};

/// Sets or clears one bit for the length of a scope, and then gives it its old value back.
class BitAnchor {
 public:
  BitAnchor(Kel_BitSet& flags, Kel_BitSet::Bit bit, bool set) noexcept
      : flags_(flags), bit_(bit), old_(flags.bit(bit)) {
    flags.bitIs(bit, set);
  }
  BitAnchor(BitAnchor const&) = delete;
  BitAnchor& operator=(BitAnchor const&) = delete;
  ~BitAnchor() { flags_.bitIs(bit_, old_); }

 private:
  Kel_BitSet& flags_;
  Kel_BitSet::Bit bit_;
  bool old_;
};

}  // namespace Kel
