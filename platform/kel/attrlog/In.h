// The input from which the payload of a record is read.
#pragma once

#include <kel/attrlog/ByteConnection.h>
#include <kel/attrlog/ByteQueue.h>
#include <kel/entity/Entity.h>

#include <span>

namespace Kel::NboAttrLog {

class Demuxer;

/// Holds what a connection has received, and also reads what stands for an entity.
class KEL_EXPORT In : public ByteConnection::In {
 public:
  /// An input that shows a copy of `payload`, for `handleAttrDeserialization` and
  /// `newEntityFromAttrLog`. References are resolved by `demuxer`, or to null without one.
  explicit In(Ptr<Demuxer> demuxer, std::span<std::byte const> payload = {});
  ~In() override;

  /// Null if there is none, or if its connection has been destroyed.
  Demuxer* demuxer() const noexcept { return demuxer_.get(); }
  /// Whether the input belongs to a connection that can still carry records.
  bool isOpen() const noexcept;

  EntityId nextEntityId() { return EntityId(next<std::uint64_t>()); }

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
  /// The same, but throws `AttrLogException`: it is for a record that is refused for such an id,
  /// as that of a member is, and so has changed nothing.
  void refuseUnknownId(Entity const& entity, AttributeId id) const {
    if (unknownId_ != EntityId()) throwUnknownIdRefused(entity, id);
  }

 private:
  friend class Demuxer;
  friend class Receiver;

  Entity* nextEntityOfType(KelType const* type);
  [[noreturn]] void throwUnknownId(Entity const& entity, AttributeId id) const;
  [[noreturn]] void throwUnknownIdRefused(Entity const& entity, AttributeId id) const;

  void payloadIs(std::span<std::byte> payload) noexcept {
    ByteConnection::In::payloadIs(payload);
    unknownId_ = {};
  }

  Ptr<Demuxer> demuxer_;
  ByteQueue received_;  // The payload lies within it.
  EntityId unknownId_;
};

}  // namespace Kel::NboAttrLog

namespace Kel {

/// The demultiplexer of an input. Null if there is no input, or if it has none.
inline NboAttrLog::Demuxer* demuxFor(Ptr<NboAttrLog::In const> const& in) noexcept {
  return in ? in->demuxer() : nullptr;
}

}  // namespace Kel
