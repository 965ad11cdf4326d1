/*
 * Keeps a per-thread stack of anchors, linked through outer_, from which a newly created child can
 * learn the id it came with.
 */
#include <kel/attrlog/MsgChannel.h>

#include <utility>

namespace Kel::MsgChannel {
namespace {

thread_local DeserializingEidAnchor* innermost = nullptr;

}  // namespace

DeserializingEidAnchor::DeserializingEidAnchor(EntityId id, Entity const* parent) noexcept
    : id_(id), parent_(parent), outer_(std::exchange(innermost, this)) {}

DeserializingEidAnchor::~DeserializingEidAnchor() { innermost = outer_; }

EntityId DeserializingEidAnchor::idFor(Entity const& child) noexcept {
  DeserializingEidAnchor* const anchor = innermost;
  // Just the innermost anchor counts: an outer one with a matching parent is not searched.
  if (!anchor || child.parent() != anchor->parent_) return {};
  if (!anchor->child_) anchor->child_ = &child;
  return anchor->child_ == &child ? anchor->id_ : EntityId();
}

}  // namespace Kel::MsgChannel
