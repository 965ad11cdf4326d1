// The reading of plain values from received bytes.
#pragma once

#include <kel/attrlog/Wire.h>

#include <concepts>
#include <span>
#include <type_traits>

namespace Kel::ByteConnection {

/// Shows one payload at a time. Every read, seek and overwrite that would leave it throws
/// `AttrLogException` instead.
class KEL_EXPORT In : public PtrInterface {
 public:
  bool nextbool() { return nextU8() != 0; }
  std::uint8_t nextU8() { return next<std::uint8_t>(); }
  std::uint16_t nextU16() { return next<std::uint16_t>(); }
  std::uint32_t nextU32() { return next<std::uint32_t>(); }
  std::uint64_t nextU64() { return next<std::uint64_t>(); }
  std::int32_t nextint() { return nextSigned<std::int32_t>(); }
  /// A signed number, which the writer writes as its unsigned counterpart of the same width.
  template <std::signed_integral T>
  T nextSigned() {
    return static_cast<T>(next<std::make_unsigned_t<T>>());
  }
  String8 nextString();
  /// The bytes stay valid until the next record is shown.
  std::span<std::byte const> nextBytes(std::size_t count) {
    if (count > remaining()) throwPastEnd();
    position_ += count;
    return payload_.subspan(position_ - count, count);
  }

  /// Counted from the start of the payload.
  std::size_t readPosition() const noexcept { return position_; }
  void readPositionIs(std::size_t position);
  std::size_t remaining() const noexcept { return payload_.size() - position_; }

  /// Replaces bytes of the payload. The read position stays.
  void overwrite(std::size_t position, std::span<std::byte const> bytes);

 protected:
  In() = default;

  template <class T>
  T next() {
    return NboAttrLog::loadNumber<T>(nextBytes(sizeof(T)).data());
  }

  std::span<std::byte> payload() const noexcept { return payload_; }
  /// The bytes are not copied.
  void payloadIs(std::span<std::byte> payload) noexcept {
    payload_ = payload;
    position_ = 0;
  }

 private:
  [[noreturn]] static void throwPastEnd();

  std::span<std::byte> payload_;
  std::size_t position_ = 0;
};

}  // namespace Kel::ByteConnection
