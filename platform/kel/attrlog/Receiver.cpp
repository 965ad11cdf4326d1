#include <kel/attrlog/Receiver.h>

#include <kel/attrlog/Exceptions.h>
#include <kel/attrlog/StateAdapter.h>
#include <kel/core/ScopedValue.h>

#include <algorithm>
#include <new>

namespace Kel::NboAttrLog {
namespace {

bool isLackOfMemory(std::exception_ptr const& error) noexcept {
  try {
    std::rethrow_exception(error);
  } catch (std::bad_alloc const&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void Receiver::receive(std::span<std::byte const> bytes) {
  demuxer_.checkOpen();
  keep(bytes);
  ScopedValue const receiving(receiving_, true);

  // Whatever becomes of a record, the stream goes on behind it.
  struct RecordScope {
    In& in;
    std::size_t size;

    ~RecordScope() {
      in.payloadIs({});
      in.received_.consume(size);
    }
  };

  for (auto record = nextRecord(); !record.empty(); record = nextRecord()) {
    RecordScope const scope{in_, record.size()};
    try {
      apply(record);
    } catch (...) {
      takesError(std::current_exception());
    }
    // Once every first sync is through, nothing is to be taken again.
    if (!reusable_.empty() && !demuxer_.isReceivingFirstSync()) reusable_.clear();
    if (error_) {
      // This end may have lost the record, or applied half of it, and the peer will not send it
      // again.
      if (std::exchange(lacksMemory_, false)) demuxer_.close();
      std::rethrow_exception(std::exchange(error_, nullptr));
    }
  }
}

bool Receiver::takesError(std::exception_ptr const& error) noexcept {
  if (!receiving_) return false;
  if (!error_) error_ = error;
  lacksMemory_ = lacksMemory_ || isLackOfMemory(error);
  return true;
}

// The bytes are copied, because they may be the output of a connection to which a reactor writes.
void Receiver::keep(std::span<std::byte const> bytes) {
  try {
    std::copy(bytes.begin(), bytes.end(), in_.received_.extend(bytes.size()));
  } catch (...) {
    demuxer_.close();  // The stream has a hole now.
    throw;
  }
}

// Empty if the next record is not complete yet, or if a reactor has ended the connection.
std::span<std::byte> Receiver::nextRecord() {
  ByteQueue const& received = in_.received_;
  if (received.size() < kLengthSize || !demuxer_.isOpen()) return {};
  std::uint64_t const size =
      kLengthSize + std::uint64_t{loadNumber<std::uint32_t>(received.data())};
  if (size < kMinRecordSize || size > kMaxRecordSize) {
    demuxer_.closeAndThrow("a frame of " + std::to_string(size) + " bytes is too " +
                           (size < kMinRecordSize ? "short" : "long"));
  }
  return {received.data(), size <= received.size() ? size : 0};
}

void Receiver::apply(std::span<std::byte> record) {
  constexpr std::size_t kOpenTokenOffset = kLengthSize + kHeaderSize;
  if (record[kOpenTokenOffset] != static_cast<std::byte>(TransactToken::Open) ||
      record.back() != static_cast<std::byte>(TransactToken::Close)) {
    throw AttrLogException("a record has a wrong token");
  }
  in_.payloadIs(record.subspan(kOpenTokenOffset + kTokenSize, record.size() - kMinRecordSize));

  std::byte const* const header = &record[kLengthSize];
  dispatch(EntityId(loadNumber<std::uint64_t>(header)),
           static_cast<AttributeId>(loadNumber<std::uint32_t>(header + sizeof(EntityId))));
}

void Receiver::dispatch(EntityId id, AttributeId attributeId) {
  Ptr<StreamAdapter> const adapter = demuxer_.reactor(id);
  if (adapter && attributeId != kDirectoryRecord && attributeId != kReleaseRecord) {
    if (attributeId == kMarkerRecord) return readMarker(*adapter);
    return adapter->handleAttrDeserialization(attributeId, {}, 0, nullptr);
  }

  if (demuxer_.adapterFlags().bit(Kel_BitSet::ReadOnlyProxy)) {
    Entity const* const entity = adapter ? adapter->kelNotifierEntity() : nullptr;
    throwReadOnlyProxy((entity ? entity : dir_.get())->fullName().str());
  }
  if (id == kOrphanEntityId && attributeId == kOrphanRecord) return readOrphan();
  if (!id.isValid()) throw AttrLogException("invalid entity id " + std::to_string(id.value()));
  if (attributeId == kDirectoryRecord) return readDirectoryRecord(id);
  if (attributeId == kReleaseRecord) return readRelease(id);
  // The peer wrote this before it heard that the entity is gone.
}

void Receiver::readMarker(StreamAdapter& adapter) {
  AttributeId const id = in_.nextint();
  auto const type = static_cast<StreamAdapter::AttrTransactionType>(in_.nextU8());
  std::uint32_t const detail = in_.nextU32();

  Entity const* const entity = adapter.kelNotifierEntity();
  if (!entity) return;
  if (entity->attributeString(id).empty())
    adapter.doBaseKelNboAttrLogSaMsg(id, {}, detail, nullptr);
  try {
    adapter.handleAttrTransaction(id, type, detail);
  } catch (...) {
    demuxer_.flowInDel(adapter.entityId());  // One that is left ending would silence the writers.
    throw;
  }
}

}  // namespace Kel::NboAttrLog
