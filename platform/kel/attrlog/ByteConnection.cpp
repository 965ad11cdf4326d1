/*
 * Reads strings from a payload and seeks or overwrites within it, checking each bound before any
 * byte beyond it is touched.
 */
#include <kel/attrlog/ByteConnection.h>

#include <kel/attrlog/Exceptions.h>

#include <algorithm>

namespace Kel::ByteConnection {

String8 In::nextString() {
  std::uint32_t const length = nextU32();
  if (length > remaining()) throw AttrLogException("a string runs past the end of its record");
  return std::string_view(reinterpret_cast<char const*>(nextBytes(length).data()), length);
}

void In::readPositionIs(std::size_t position) {
  if (position > payload_.size()) throwPastEnd();
  position_ = position;
}

void In::overwrite(std::size_t position, std::span<std::byte const> bytes) {
  // The first test keeps the subtraction from wrapping. Of 10 bytes, position 8 leaves room for 2,
  // position 10 for none.
  if (position > payload_.size() || bytes.size() > payload_.size() - position) throwPastEnd();
  std::copy(bytes.begin(), bytes.end(), payload_.subspan(position).begin());
}

void In::throwPastEnd() { throw AttrLogException("the payload runs past the end of its record"); }

}  // namespace Kel::ByteConnection
