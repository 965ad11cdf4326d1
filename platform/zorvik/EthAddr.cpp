#include <zorvik/EthAddr.h>

#include <kel/attrlog/Out.h>
#include <kel/generic/GenericValue.h>

#include <cstring>

namespace Zorvik {

EthAddr::EthAddr(Kel::NboAttrLog::In* in, Kel::StreamBogon /*decoding*/) {
  std::memcpy(octets_.data(), in->nextBytes(octets_.size()).data(), octets_.size());
}

Kel::KelType* EthAddr::_fwkType() { return Kel::ValueType<EthAddr>::instance("EthAddr"); }

Kel::NboAttrLog::Out& operator<<(Kel::NboAttrLog::Out& out, EthAddr const& address) {
  out.nextBytesAre(std::as_bytes(std::span(address.octets())));
  return out;
}

namespace {

// A program that knows the type only by name needs its descriptor to wrap an address.
[[maybe_unused]] bool const registered =
    (Kel::KelType::typeNodeIs(EthAddr::_fwkType(), "Zorvik::EthAddr"), true);

}  // namespace
}  // namespace Zorvik
