// Records as a peer in another language would make them: from docs/wire-format.md, without the
// library's encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Testing {

using Bytes = std::vector<std::byte>;

// `a` is a copy, so the caller's bytes stay as they are and a chain of `+` grows from left to
// right.
inline Bytes operator+(Bytes a, Bytes const& b) {
  for (std::byte const byte : b) a.push_back(byte);
  return a;
}

// The highest byte comes first: `number(258, 4)` gives 0, 0, 1, 2. Bits that do not fit are
// dropped. `size` may be at most 8, since shifting by 64 bits is undefined.
inline Bytes number(std::uint64_t value, int size) {
  Bytes bytes;
  while (size-- > 0) bytes.push_back(static_cast<std::byte>(value >> (8 * size)));
  return bytes;
}

inline Bytes u8(std::uint8_t value) { return number(value, 1); }
inline Bytes u16(std::uint16_t value) { return number(value, 2); }
inline Bytes u32(std::uint32_t value) { return number(value, 4); }
// The cast keeps the two's complement bits, so -1 becomes four bytes of 0xff.
inline Bytes i32(std::int32_t value) { return u32(static_cast<std::uint32_t>(value)); }
inline Bytes u64(std::uint64_t value) { return number(value, 8); }

inline Bytes str(std::string_view text) {
  // The length counts bytes, and no terminator follows the text.
  Bytes bytes = number(text.size(), 4);
  for (char const character : text) bytes.push_back(static_cast<std::byte>(character));
  return bytes;
}

/// The header's fields A to D, which a reader ignores, are those of most records.
inline Bytes record(std::uint64_t entityId, std::int32_t attribute, Bytes const& payload = {}) {
  // Without a payload the body is 8 + 4 + 1 + 4 + 4 + 1 + 1 + 1 = 24 bytes. The length in front
  // says 24 and leaves out its own four bytes.
  Bytes const body =
      u64(entityId) + i32(attribute) + u8(1) + u32(0) + u32(0) + u8(0) + u8(1) + payload + u8(3);
  return number(body.size(), 4) + body;
}

/// `arguments` are the constructor arguments that follow the name.
inline Bytes orphan(std::uint64_t entityId, std::string_view type, std::string_view name,
                    Bytes const& arguments = {}) {
  auto const section = [](std::uint8_t which, Bytes const& content) {
    return u8(which) + number(content.size(), 4) + content;
  };
  // The record is addressed to entity 1; the ID of the orphan itself travels in section 4.
  return record(
      1, 136,
      section(1, str(type)) + section(3, str(name) + arguments) + section(4, u64(entityId)));
}

inline Bytes syncMode(std::uint64_t entityId, std::uint32_t mode) {
  return record(entityId, 135, u32(mode));
}
inline Bytes directoryRecord(std::uint64_t entityId) { return record(entityId, 137); }
inline Bytes release(std::uint64_t entityId) { return record(entityId, 138); }

enum class Marker : std::uint8_t { Begin = 0, Abort = 1, End = 2 };

inline Bytes marker(std::uint64_t entityId, std::int32_t attribute, Marker type) {
  // The record's own attribute is 139; the attribute that is marked goes into the payload.
  return record(entityId, 139, i32(attribute) + u8(static_cast<std::uint8_t>(type)) + u32(0));
}

}  // namespace Testing
