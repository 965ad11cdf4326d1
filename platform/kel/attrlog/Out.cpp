/*
 * Builds records behind the finished ones in one buffer, filling in lengths once they are known.
 * Starting a section closes the previous one, and finishSection writes its size over the zero
 * placeholder. A record that grows too large is dropped whole, and the connection is closed with
 * an error naming what the record was about.
 */
#include <kel/attrlog/Out.h>

#include <kel/attrlog/Demuxer.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace Kel::NboAttrLog {
namespace {

// Room for the change that crosses the capacity, so that it need not double the buffer.
std::size_t withSlack(std::size_t capacity) noexcept {
  constexpr std::size_t kSlack = std::size_t{32} * 1024;
  // Capping before adding prevents wraparound: 65536 becomes 98304, and the largest size_t stays
  // as it is.
  return std::min(capacity, std::numeric_limits<std::size_t>::max() - kSlack) + kSlack;
}

std::string subjectOf(Demuxer const& demuxer, std::byte const* record) {
  EntityId const entityId(loadNumber<std::uint64_t>(record + kLengthSize));
  auto const attributeId =
      static_cast<AttributeId>(loadNumber<std::uint32_t>(record + kLengthSize + sizeof entityId));
  StreamAdapter const* const adapter = demuxer.reactor(entityId);
  Entity const* const entity = adapter ? adapter->kelNotifierEntity() : nullptr;
  if (!entity) return "an entity's name and constructor arguments";
  // The header's id can be negative; its absolute value names the attribute.
  return "attribute " + entity->attributeString(std::abs(attributeId)).str();
}

}  // namespace

Out::Out(Ptr<In> in, std::size_t capacity)
    : in_(std::move(in)), bytes_(withSlack(capacity)), capacity_(capacity) {}

void Out::currentPayloadSectionIs(PayloadSection section) {
  if (sectionStart_ != 0) finishSection();
  *this << static_cast<std::uint8_t>(section) << std::uint32_t{0};
  sectionStart_ = openSize();
}

void Out::finishSection() noexcept {
  // The length excludes itself: for content from offset 40 to 45, 5 is stored just before offset
  // 40.
  storeNumber(openRecord() + sectionStart_ - kLengthSize,
              static_cast<std::uint32_t>(openSize() - sectionStart_));
  sectionStart_ = 0;
}

void Out::nextBytesAre(std::span<std::byte const> bytes) {
  // Checked before extending, so an oversized value is never copied into the buffer.
  if (openSize() + bytes.size() > kMaxRecordSize) return refuseRecord();
  std::copy(bytes.begin(), bytes.end(), bytes_.extend(bytes.size()));
}

void Out::refuseRecord() {
  bool const hasHeader = openSize() > kLengthSize + kHeaderSize + kTokenSize;
  // The subject is read from the open record's header, so this must precede the discard.
  std::string const subject = hasHeader && !closed_ ? subjectOf(*demuxer(), openRecord()) : "";
  discardOpenRecord();
  if (closed_) return;
  if (!hasHeader) throwInternalException("a record needs a header and an open token");
  demuxer()->closeAndThrow("the record for " + subject + " exceeds the frame limit of 1 MiB");
}

}  // namespace Kel::NboAttrLog
