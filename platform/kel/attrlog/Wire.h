// The pieces of which records are made. docs/wire-format.md gives their bytes.
#pragma once

#include <kel/core/Name.h>
#include <kel/core/PtrInterface.h>

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Kel {

/// The number of an entity on one connection.
class EntityId {
 public:
  constexpr EntityId() noexcept = default;
  constexpr explicit EntityId(std::uint64_t value) noexcept : value_(value) {}

  constexpr std::uint64_t value() const noexcept { return value_; }
  /// 0 stands for no entity, and 1 heads the orphan record.
  constexpr bool isValid() const noexcept { return value_ > 1; }
  /// An odd id is the same on every connection that carries the entity, where it can be.
  constexpr bool isOdd() const noexcept { return (value_ & 1) != 0; }
  constexpr bool operator==(EntityId const&) const noexcept = default;

 private:
  std::uint64_t value_ = 0;
};

/// A type on the wire: its qualified name.
struct TypeId {
  String8 qualifiedName;
};

/// Marks a constructor that decodes its object from an input.
struct StreamBogon {};

namespace NboAttrLog {

/// The entity id in the header of an orphan record.
inline constexpr EntityId kOrphanEntityId{1};

// The records that belong to no attribute.
inline constexpr AttributeId kSyncModeRecord = 135;
inline constexpr AttributeId kOrphanRecord = 136;
inline constexpr AttributeId kDirectoryRecord = 137;
inline constexpr AttributeId kReleaseRecord = 138;
inline constexpr AttributeId kMarkerRecord = 139;
inline constexpr AttributeId kWrapperRecord = 144;

/// The last four fields of a header. They are fixed for each kind of record, and never read.
struct HeaderFields {
  std::uint8_t a = 0;
  std::uint32_t b = 0;
  std::uint32_t c = 0;
  std::uint8_t d = 0;
};

inline constexpr HeaderFields kSmallValueFields{.b = 1};
inline constexpr HeaderFields kPayloadFields{.a = 1};
inline constexpr HeaderFields kNoPayloadFields{};
inline constexpr HeaderFields kChildCreationFields{.a = 1, .c = 151};

struct MsgHeader {
  EntityId entityId;
  /// Negated in a record that tells of a deletion or an absence.
  AttributeId attributeId = 0;
  HeaderFields fields;
};

enum class TransactToken : std::uint8_t { Open = 1, Close = 3 };

/// The parts of an orphan record.
enum class PayloadSection : std::uint8_t { TypeIds = 1, ConstructorArgs = 3, EntityId = 4 };
/// The tag and the size of its content that head a section.
inline constexpr std::size_t kSectionHeadSize = sizeof(PayloadSection) + sizeof(std::uint32_t);
/// The count of bytes that heads a string.
inline constexpr std::size_t kStringCountSize = sizeof(std::uint32_t);

inline constexpr std::size_t kLengthSize = 4;
inline constexpr std::size_t kHeaderSize = 22;
inline constexpr std::size_t kTokenSize = 1;
/// The bounds of a whole record, with its length.
inline constexpr std::size_t kMinRecordSize = kLengthSize + kHeaderSize + 2 * kTokenSize;
inline constexpr std::size_t kMaxRecordSize = std::size_t{1} << 20;

/// Turns a number from the machine's byte order into the wire's, or back.
template <std::unsigned_integral T>
constexpr T networkOrder(T value) noexcept {
  if constexpr (std::endian::native == std::endian::big || sizeof(T) == 1) {
    return value;
  } else if constexpr (sizeof(T) == 2) {
    return __builtin_bswap16(value);
  } else if constexpr (sizeof(T) == 4) {
    return __builtin_bswap32(value);
  } else {
    return __builtin_bswap64(value);
  }
}

/// Returns the place behind what it stored.
template <std::unsigned_integral T>
std::byte* storeNumber(std::byte* place, T value) noexcept {
  value = networkOrder(value);
  std::memcpy(place, &value, sizeof value);
  return place + sizeof value;
}

template <std::unsigned_integral T>
T loadNumber(std::byte const* place) noexcept {
  T value = 0;
  std::memcpy(&value, place, sizeof value);
  return networkOrder(value);
}

}  // namespace NboAttrLog
}  // namespace Kel
