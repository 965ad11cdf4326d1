// How a change reaches the notifiees of an entity.
#pragma once

#include <kel/entity/Notifiee.h>

#include <array>
#include <memory>

namespace Kel {

/// Walks the notifiees that a list held when the walk began, and counts each until it is passed.
class SnapshotIterator {
 public:
  using Entry = PtrInterface::NotifieeConst*;
  /// Where a short snapshot lies. Kept apart, it lets the iterator itself live in registers.
  using Room = std::array<Entry, 16>;

  SnapshotIterator(NotifieeList const& list, Room& room) : position_(room.data()) {
    if (list.size() > room.size()) [[unlikely]] {
      many_ = std::make_unique<Entry[]>(list.size());
      position_ = many_.get();
    }
    end_ = position_;
    for (PtrInterface::NotifieeConst& notifiee : list) {
      notifiee.referenceInc();
      *end_++ = &notifiee;
    }
  }
  SnapshotIterator(SnapshotIterator const&) = delete;
  SnapshotIterator& operator=(SnapshotIterator const&) = delete;
  [[gnu::always_inline]] ~SnapshotIterator() {
    while (position_ != end_) pass();
  }

  explicit operator bool() const noexcept { return position_ != end_; }
  PtrInterface::NotifieeConst& operator*() const noexcept { return **position_; }

  /// Also passes, and so frees, those that all their other holders have released meanwhile.
  void advance() noexcept {
    do {
      pass();
    } while (position_ != end_ && (*position_)->referenceCount() == 1);
  }

 private:
  void pass() noexcept { (*position_++)->referenceDec(); }

  Entry* position_;
  Entry* end_;
  std::unique_ptr<Entry[]> many_;
};

/// Calls `tell` with each notifiee of `entity`, which is kept alive meanwhile. An exception from
/// `tell` is reported to that notifiee, and the walk goes on. One from the report ends the walk,
/// and reaches the caller unless the entity is dying.
template <class Tell>
[[gnu::always_inline]] inline void walkNotifiees(Entity& entity, AttributeId id, Tell const& tell) {
  if (entity.notifiees().empty()) return;
  Ptr<Entity> const held(&entity);
  try {
    SnapshotIterator::Room room;
    for (SnapshotIterator notifiee(entity.notifiees(), room); notifiee; notifiee.advance()) {
      try {
        tell(*notifiee);
      } catch (...) {
        (*notifiee).onNotificationException(id);
      }
    }
  } catch (...) {
    if (!entity.isDying()) throw;
  }
}

}  // namespace Kel
