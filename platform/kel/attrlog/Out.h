// The output to which records are written.
#pragma once

#include <kel/attrlog/ByteQueue.h>
#include <kel/attrlog/In.h>
#include <kel/attrlog/Wire.h>

#include <span>

namespace Kel::NboAttrLog {

/// A record is a header, the open token, the payload and the close token:
///
///     out.nextHeaderIs(header);
///     out << TransactToken::Open << value << TransactToken::Close;
///
/// Only the close token makes it part of the output, so that one which an exception cut short is
/// never seen. A record that would exceed `kMaxRecordSize` closes the connection, and throws
/// `ConnectionClosedException`. Once the connection is closed, records are dropped.
class KEL_EXPORT Out : public PtrInterface {
 public:
  using PayloadSection = NboAttrLog::PayloadSection;
  using TransactToken = NboAttrLog::TransactToken;

  /// Outputs are made by connections.
  Out(Ptr<In> in, std::size_t capacity);

  /// The input side of the same connection. Never null.
  Ptr<In> const& in() const noexcept { return in_; }
  /// Null once the connection has been destroyed.
  Demuxer* demuxer() const noexcept { return in_->demuxer(); }

  /// Whether a change may be written now. Once something has had to wait for room there is none,
  /// outside a flush, until a flush has caught up: new changes must not starve old ones.
  bool hasSufficientBuffer() const noexcept { return !isFull() && !backlogged_; }
  bool isFull() const noexcept { return finished_ >= capacity_; }

  /// Begins a record. One that is still open is discarded.
  void nextHeaderIs(MsgHeader const& header) {
    discardOpenRecord();
    std::byte* place = bytes_.extend(kLengthSize + kHeaderSize) + kLengthSize;
    place = storeNumber(place, header.entityId.value());
    place = storeNumber(place, static_cast<std::uint32_t>(header.attributeId));
    place = storeNumber(place, header.fields.a);
    place = storeNumber(place, header.fields.b);
    place = storeNumber(place, header.fields.c);
    storeNumber(place, header.fields.d);
  }

  /// What is written from here to the next section, or to the close token, belongs to this one.
  void currentPayloadSectionIs(PayloadSection section);

  template <std::unsigned_integral T>
  void nextNumberIs(T value) {
    storeNumber(bytes_.extend(sizeof value), value);
  }
  void nextBytesAre(std::span<std::byte const> bytes);
  void nextTokenIs(TransactToken token) {
    if (token == TransactToken::Close) return finishRecord();
    nextNumberIs(static_cast<std::uint8_t>(token));
  }

  bool hasOpenRecord() const noexcept { return openSize() != 0; }
  void discardOpenRecord() noexcept {
    bytes_.truncate(finished_);
    sectionStart_ = 0;
  }

  /// The records that have not left yet. Valid until the next change of the output.
  std::span<std::byte const> finished() const noexcept { return {bytes_.data(), finished_}; }
  /// Throws `RangeException` for more than `finished` holds.
  void consume(std::size_t count) {
    if (count > finished_) throwRangeException("more bytes consumed than the output holds");
    finished_ -= count;
    bytes_.consume(count);
    consumed_ += count;
  }
  /// How far into the stream the last finished record ends, counted from the first byte.
  std::uint64_t end() const noexcept { return consumed_ + finished_; }
  /// How many bytes have left.
  std::uint64_t consumed() const noexcept { return consumed_; }

 private:
  friend class Demuxer;
  friend class Sender;

  std::size_t openSize() const noexcept { return bytes_.size() - finished_; }
  std::byte* openRecord() const noexcept { return bytes_.data() + finished_; }

  void finishRecord() {
    if (sectionStart_ != 0) finishSection();
    nextNumberIs(static_cast<std::uint8_t>(TransactToken::Close));
    std::size_t const size = openSize();
    if (closed_ || size < kMinRecordSize || size > kMaxRecordSize) [[unlikely]] {
      return refuseRecord();
    }
    storeNumber(openRecord(), static_cast<std::uint32_t>(size - kLengthSize));
    finished_ += size;
  }
  void finishSection() noexcept;
  void refuseRecord();

  Ptr<In> in_;
  ByteQueue bytes_;           // The finished records, and behind them the open one.
  std::size_t finished_ = 0;  // The size of the finished records.
  std::uint64_t consumed_ = 0;
  std::size_t sectionStart_ = 0;  // Of the open section's content within its record, or 0.
  std::size_t capacity_;
  bool backlogged_ = false;
  bool closed_ = false;
};

inline Out& operator<<(Out& out, TransactToken token) {
  out.nextTokenIs(token);
  return out;
}

/// A `bool`, or a number in as many bytes as its type has: a signed one as its unsigned
/// counterpart, as the wire's `i32` is.
template <std::integral T>
Out& operator<<(Out& out, T value) {
  if constexpr (std::is_same_v<T, bool>) {
    out.nextNumberIs<std::uint8_t>(value ? 1 : 0);
  } else {
    out.nextNumberIs(static_cast<std::make_unsigned_t<T>>(value));
  }
  return out;
}

inline Out& operator<<(Out& out, EntityId id) { return out << id.value(); }

inline Out& operator<<(Out& out, SharedString const& text) {
  out << static_cast<std::uint32_t>(text.size());
  out.nextBytesAre(std::as_bytes(std::span(text.view())));
  return out;
}

inline Out& operator<<(Out& out, TypeId const& type) { return out << type.qualifiedName; }

/// Writes a whole record whose payload is at hand.
template <class... Items>
void writeRecord(Out& out, MsgHeader const& header, Items const&... payload) {
  out.nextHeaderIs(header);
  ((out << TransactToken::Open) << ... << payload) << TransactToken::Close;
}

}  // namespace Kel::NboAttrLog
