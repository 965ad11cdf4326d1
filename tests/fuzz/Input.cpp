/*
 * Splits a fuzzer input into two leading bytes, whole records and a rest, which `bytes()` joins
 * again unchanged. An input of fewer than two bytes leaves the defaults and comes back as two zero
 * bytes.
 */
#include <fuzz/Input.h>

#include <kel/attrlog/Wire.h>

namespace Testing {

using namespace Kel::NboAttrLog;

std::vector<Bytes> wholeRecords(ByteSpan stream) {
  std::vector<Bytes> records;
  while (stream.size() >= kLengthSize) {
    std::size_t const size = kLengthSize + loadNumber<std::uint32_t>(stream.data());
    // What stands behind the first bad frame is not searched for further records; the constructor
    // keeps it in `rest`.
    if (size < kMinRecordSize || size > kMaxRecordSize || size > stream.size()) break;
    records.emplace_back(stream.data(), stream.data() + size);
    stream = stream.subspan(size);
  }
  return records;
}

Input::Input(ByteSpan bytes) {
  if (bytes.size() < 2) return;
  setup = std::to_integer<std::uint8_t>(bytes[0]);
  cut = std::to_integer<std::uint8_t>(bytes[1]);
  ByteSpan stream = bytes.subspan(2);
  records = wholeRecords(stream);
  for (Bytes const& record : records) stream = stream.subspan(record.size());
  rest.assign(stream.begin(), stream.end());
}

Bytes Input::bytes() const {
  Bytes all = u8(setup) + u8(cut);
  for (Bytes const& record : records) all.insert(all.end(), record.begin(), record.end());
  return std::move(all) + rest;
}

}  // namespace Testing
