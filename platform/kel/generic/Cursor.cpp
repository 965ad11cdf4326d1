#include <kel/generic/Cursor.h>

#include <kel/generic/GenericValue.h>

namespace Kel {

using ConstCursor = GenericIf::AttributeIteratorConst;

ConstCursor& ConstCursor::operator=(ConstCursor other) noexcept {
  std::swap(owner_, other.owner_);
  std::swap(id_, other.id_);
  std::swap(handle_, other.handle_);
  return *this;
}

Ptr<GenericIf> GenericIf::AttributeIterator::object() const {
  // Only an interface that was not const in C++'s sense makes this kind of cursor.
  return const_cast<GenericIf&>(*owner()).attributeIterator_iterObj(*this);
}

Ptr<GenericIf> GenericIf::attributeIterator_iterObj(ConstCursor const& cursor) {
  Entity* const object = cursor.handle_ ? cursor.handle_->object() : nullptr;
  return KelType::genericIf(object, isConst() || cursor.owner()->isConst());
}

Ptr<GenericIf const> GenericIf::attributeIterator_iterObj(ConstCursor const& cursor) const {
  return const_cast<GenericIf*>(this)->attributeIterator_iterObj(cursor);
}

GenericIf::IteratorHandle GenericIf::attributeIterator_iterInc(ConstCursor const& cursor) const {
  if (cursor.handle_) cursor.handle_->advance();
  return nullptr;
}

Ptr<GenericIf const> GenericIf::attributeIterator_iterKey(ConstCursor const& cursor) const {
  if (!attributeIterator_nonNull(cursor)) return nullptr;
  return genericValue(cursor.handle_->object()->name(), true);
}

GenericIf::IteratorHandle GenericIf::attributeIterator_iterClone(ConstCursor const& cursor) const {
  return cursor.handle_ ? cursor.handle_->clone() : nullptr;
}

bool GenericIf::attributeIterator_nonNull(ConstCursor const& cursor) const {
  return cursor.handle_ && cursor.handle_->object();
}

GenericIf::IteratorHandle GenericIf::attributeIterator_iterDel(ConstCursor const& cursor) const {
  cursor.handle_.reset();
  return nullptr;
}

GenericIf::AttributeIterator GenericIf::attributeIterator(AttributeId id) {
  return AttributeIterator(attributeIteratorConst(id));
}

GenericIf::AttributeIterator GenericIf::attributeIteratorKey(AttributeId id,
                                                             Ptr<GenericIf const> const& key) {
  return AttributeIterator(attributeIteratorKeyConst(id, key));
}

}  // namespace Kel
