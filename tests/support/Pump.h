// Carries bytes between two connections in one process.
#pragma once

#include <selvane/InvSelvaneCard.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace Testing {

using Kel::NboAttrLog::Connection;
using Bytes = std::vector<std::byte>;

inline constexpr std::size_t kAllBytes = std::numeric_limits<std::size_t>::max();

/// Takes up to `limit` bytes out of the output, without flushing.
inline Bytes take(Connection& from, std::size_t limit = kAllBytes) {
  auto const piece = from.output().first(std::min(limit, from.output().size()));
  Bytes bytes(piece.begin(), piece.end());
  from.consume(bytes.size());
  return bytes;
}

/// Flushes `from` and hands what it writes to `to`, in pieces of at most `pieceSize` bytes, until a
/// flush leaves nothing to hand over. Returns the number of bytes.
inline std::size_t pump(Connection& from, Connection& to, std::size_t pieceSize = kAllBytes) {
  std::size_t total = 0;
  for (from.flush(); !from.output().empty(); from.flush()) {
    Bytes const piece = take(from, pieceSize);
    total += piece.size();
    to.receive(piece);
  }
  return total;
}

}  // namespace Testing
