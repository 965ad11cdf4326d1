#pragma once

#include <kel/attrlog/Wire.h>
#include <kel/core/Export.h>

#include <array>
#include <cstdint>

namespace Kel::NboAttrLog {
class In;
class Out;
}  // namespace Kel::NboAttrLog

namespace Zorvik {

/// An Ethernet address. All zero by default.
class KEL_EXPORT EthAddr {
 public:
  using Octets = std::array<std::uint8_t, 6>;

  constexpr EthAddr() noexcept = default;
  constexpr explicit EthAddr(Octets const& octets) noexcept : octets_(octets) {}
  constexpr EthAddr(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint8_t e,
                    std::uint8_t f) noexcept
      : octets_{a, b, c, d, e, f} {}
  /// Reads an address. Throws `Kel::AttrLogException` if the record ends first.
  EthAddr(Kel::NboAttrLog::In* in, Kel::StreamBogon decoding);

  static Kel::KelType* _fwkType();

  constexpr Octets const& octets() const noexcept { return octets_; }
  constexpr bool operator==(EthAddr const&) const noexcept = default;

 private:
  Octets octets_{};
};

KEL_EXPORT Kel::NboAttrLog::Out& operator<<(Kel::NboAttrLog::Out& out, EthAddr const& address);

}  // namespace Zorvik
