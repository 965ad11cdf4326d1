// The input from which the payload of a record is read.
#pragma once

#include <kel/attrlog/ByteQueue.h>
#include <kel/attrlog/Wire.h>
#include <kel/entity/Entity.h>

#include <span>

namespace Kel::NboAttrLog {

class Demuxer;

/// Shows one payload at a time. Every read, seek and overwrite that would leave it throws
/// `AttrLogException` instead.
class KEL_EXPORT In : public PtrInterface {
 public:
  /// An input that shows a copy of `payload`, for `handleAttrDeserialization` and
  /// `newEntityFromAttrLog`. References are resolved by `demuxer`, or to null without one.
  explicit In(Ptr<Demuxer> demuxer, std::span<std::byte const> payload = {});
  ~In() override;

  /// Null if there is none, or if its connection has been destroyed.
  Demuxer* demuxer() const noexcept { return demuxer_.get(); }
  /// Whether the input belongs to a connection that can still carry records.
  bool isOpen() const noexcept;

  bool nextbool() { return nextU8() != 0; }
  std::uint8_t nextU8() { return next<std::uint8_t>(); }
  std::uint16_t nextU16() { return next<std::uint16_t>(); }
  std::uint32_t nextU32() { return next<std::uint32_t>(); }
  std::int32_t nextint() { return static_cast<std::int32_t>(nextU32()); }
  EntityId nextEntityId() { return EntityId(next<std::uint64_t>()); }
  String8 nextString();
  /// The bytes stay valid until the next record is shown.
  std::span<std::byte const> nextBytes(std::size_t count) {
    if (count > remaining()) throwPastEnd();
    position_ += count;
    return payload_.subspan(position_ - count, count);
  }

  /// Reads an entity id and resolves it. Null if it stands for nothing. Throws
  /// `AttrLogEntityException` if it stands for an entity that is no `T`.
  template <class T>
  Ptr<T> nextEntity() {
    return static_cast<T*>(nextEntityOfType(T::_fwkType()));
  }

  /// Throws `AttrLogReferenceException` if `nextEntity` has met an id in this payload that is not 0
  /// and stands for nothing. It is for when the record has been applied to that attribute.
  void checkReferences(Entity const& entity, AttributeId id) const {
    if (unknownId_ != EntityId()) throwUnknownId(entity, id);
  }

  /// Counted from the start of the payload.
  std::size_t readPosition() const noexcept { return position_; }
  void readPositionIs(std::size_t position);
  std::size_t remaining() const noexcept { return payload_.size() - position_; }

  /// Replaces bytes of the payload. The read position stays.
  void overwrite(std::size_t position, std::span<std::byte const> bytes);

 private:
  friend class Demuxer;
  friend class Receiver;

  template <class T>
  T next() {
    return loadNumber<T>(nextBytes(sizeof(T)).data());
  }
  Entity* nextEntityOfType(KelType const* type);
  [[noreturn]] static void throwPastEnd();
  [[noreturn]] void throwUnknownId(Entity const& entity, AttributeId id) const;

  void payloadIs(std::span<std::byte> payload) noexcept {
    payload_ = payload;
    position_ = 0;
    unknownId_ = {};
  }

  Ptr<Demuxer> demuxer_;
  ByteQueue received_;
  std::span<std::byte> payload_;  // Within `received_`.
  std::size_t position_ = 0;
  EntityId unknownId_;
};

}  // namespace Kel::NboAttrLog

namespace Kel {

/// The demultiplexer of an input. Null if there is no input, or if it has none.
inline NboAttrLog::Demuxer* demuxFor(Ptr<NboAttrLog::In const> const& in) noexcept {
  return in ? in->demuxer() : nullptr;
}

}  // namespace Kel
