// What a state adapter shares with the code around it while it applies records.
#pragma once

#include <kel/attrlog/Wire.h>
#include <kel/entity/Entity.h>

namespace Kel::MsgChannel {

/// What the adapters of a channel applied last.
enum class Mode {
  None = 0,
  /// A record that refers to an entity, or that creates one.
  EntityRecord = 1,
  SyncModeRecord = 3,
};

struct KEL_EXPORT Constrainer {
  /// Groups state adapters. Their creator may give them one, and their children inherit it.
  class KelEntry : public PtrInterface {
   public:
    Mode mode() const noexcept { return mode_; }
    void modeIs(Mode mode) noexcept { mode_ = mode; }

   private:
    Mode mode_ = Mode::None;
  };
};

/// While it lives, the child that is created under `parent` on this thread is offered `id` on each
/// output, so that a relay passes a child on under the id that it came with.
class KEL_EXPORT DeserializingEidAnchor {
 public:
  DeserializingEidAnchor(EntityId id, Entity const* parent) noexcept;
  DeserializingEidAnchor(DeserializingEidAnchor const&) = delete;
  DeserializingEidAnchor& operator=(DeserializingEidAnchor const&) = delete;
  ~DeserializingEidAnchor();

  /// The id on offer for `child`, or 0. It goes to the first child that asks, and not to those
  /// that reactors create in answer to that one.
  static EntityId idFor(Entity const& child) noexcept;

 private:
  EntityId id_;
  Entity const* parent_;
  Entity const* child_ = nullptr;
  DeserializingEidAnchor* outer_;
};

}  // namespace Kel::MsgChannel
