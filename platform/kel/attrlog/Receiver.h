// The receiving half of a connection: it cuts the stream into records and hands each to its reader.
#pragma once

#include <kel/attrlog/Demuxer.h>

#include <exception>
#include <span>
#include <vector>

namespace Kel::NboAttrLog {

class Receiver {
 public:
  Receiver(Demuxer& demuxer, Ptr<Dir> dir) noexcept
      : demuxer_(demuxer), in_(*demuxer.out()->in()), dir_(std::move(dir)) {}

  /// As in `Connection`.
  void receive(std::span<std::byte const> bytes);
  bool isReceiving() const noexcept { return receiving_; }

  /// Whether a record is being applied, and `receive` will throw the error when that is done. A
  /// lack of memory closes the connection then.
  bool takesError(std::exception_ptr const& error) noexcept;
  /// The connection no longer keeps that binding's entity current.
  static void onUnbound(Demuxer::Binding const& binding) noexcept;
  /// The entry, in whichever directory, whose state comes from the binding. May be null.
  static Ptr<Dir::Entry> entryOf(Demuxer::Binding const& binding) noexcept;
  /// Entities that one end referred to on a connection that has ended, and that a replica which
  /// this one brings up to date may still refer to. The peer's entity of the same type, name and
  /// constructor arguments is taken to be the same object, if only one of them is: so what refers
  /// to it stays as it is.
  void reusableAdd(std::vector<Ptr<Entity>> const& referents);

 private:
  using Binding = Demuxer::Binding;

  void keep(std::span<std::byte const> bytes);
  std::span<std::byte> nextRecord();
  void apply(std::span<std::byte> record);
  void dispatch(EntityId id, AttributeId attributeId);
  void readMarker(StreamAdapter& adapter);

  // The records that say which entities there are.
  void readDirectoryRecord(EntityId id);
  void readOrphan();
  void readRelease(EntityId id);
  std::span<std::byte> nextSection(PayloadSection expected);
  Binding& bindOrphan(Ptr<Entity> entity, EntityId id, bool forDirectory);
  /// The one of `reusable_` that stands for `announced`, which it leaves, or null.
  Ptr<Entity> takeReusable(Entity const& announced);
  void enterIntoDirectory(Ptr<Entity> const& entity, Binding& binding);

  Demuxer& demuxer_;
  In& in_;
  Ptr<Dir> dir_;
  EntityId forDirectory_;  // Named by a directory record whose orphan record is still to come.
  std::vector<Ptr<Entity>> reusable_;
  std::exception_ptr error_;
  bool lacksMemory_ = false;  // Any of the record's errors, not only the first, was one.
  bool receiving_ = false;
};

}  // namespace Kel::NboAttrLog
