// The layout of a fuzzer input, and so of each file in corpus/: a byte of `Setup` bits, a byte that
// says where the stream is cut, and then the stream that the peer sends.
#pragma once

#include <support/Records.h>

#include <span>

namespace Testing {

using ByteSpan = std::span<std::byte const>;

enum Setup : std::uint8_t {
  /// The receiving end attached the cards. Otherwise the peer did.
  kOwnCards = 1 << 0,
  /// Implies `kOwnCards`.
  kPeerReadOnly = 1 << 1,
  /// The cards are passed on to a further replica.
  kRelay = 1 << 2,
  /// The outputs hold one byte, so that records arrive in the middle of sweeps.
  kNarrow = 1 << 3,
  kWriterDecides = 1 << 4,
  /// The replicas' slave cards have reactors that throw from their callbacks, and whose reports
  /// throw again.
  kTantrums = 1 << 5,
};

// Places within a record.
inline constexpr std::size_t kEntityIdOffset = 4;
inline constexpr std::size_t kAttributeOffset = 12;
inline constexpr std::size_t kPayloadOffset = 27;

/// The frames with which `stream` begins, up to the first that is broken or incomplete.
std::vector<Bytes> wholeRecords(ByteSpan stream);

struct Input {
  explicit Input(ByteSpan bytes);
  Bytes bytes() const;

  std::uint8_t setup = 0;
  /// Each record arrives together with the first bytes of the next; this decides how many.
  std::uint8_t cut = 0;
  std::vector<Bytes> records;
  /// What follows the whole records.
  Bytes rest;
};

}  // namespace Testing
