// Walking a collection through a generic interface:
//
//     for (auto bus = card->attributeIterator(card->attributeId("smbus")); bus; ++bus) {
//       std::cout << valueOf<Name>(*bus.key());
//     }
#pragma once

#include <kel/generic/GenericIf.h>

namespace Kel {

/// A position in a collection, as an entity class implements it. It keeps the entity alive.
class KEL_EXPORT GenericIf::Cursor {
 public:
  virtual ~Cursor() = default;

  /// The member, or the entity that the entry refers to. Null at the end.
  virtual Entity* object() const = 0;
  virtual void advance() = 0;
  virtual std::unique_ptr<Cursor> clone() const = 0;
};

/// Holds the interface that made it. The collection may change meanwhile: the walk goes on with
/// whatever follows the member on which it stood. A copy moves on its own.
class KEL_EXPORT GenericIf::AttributeIteratorConst {
 public:
  /// With a null `handle` it is at the end.
  AttributeIteratorConst(Ptr<GenericIf const> owner, AttributeId id, IteratorHandle handle) noexcept
      : owner_(std::move(owner)), id_(id), handle_(std::move(handle)) {}
  AttributeIteratorConst(AttributeIteratorConst const& other)
      : AttributeIteratorConst(other.owner_, other.id_,
                               other.owner_->attributeIterator_iterClone(other)) {}
  /// Leaves `other` at the end.
  AttributeIteratorConst(AttributeIteratorConst&& other) noexcept
      : AttributeIteratorConst(other.owner_, other.id_, std::move(other.handle_)) {}
  AttributeIteratorConst& operator=(AttributeIteratorConst other) noexcept;

  Ptr<GenericIf const> const& owner() const noexcept { return owner_; }
  AttributeId attributeId() const noexcept { return id_; }

  /// False at the end.
  explicit operator bool() const { return owner_->attributeIterator_nonNull(*this); }
  /// A new interface to the current member, const if the owner is. Null at the end.
  Ptr<GenericIf const> object() const { return owner_->attributeIterator_iterObj(*this); }
  /// The current member's `Name`, always const. Null at the end.
  Ptr<GenericIf const> key() const { return owner_->attributeIterator_iterKey(*this); }
  /// Does nothing at the end.
  void operator++() { owner_->attributeIterator_iterInc(*this); }

 private:
  friend class GenericIf;

  Ptr<GenericIf const> owner_;
  AttributeId id_;
  mutable IteratorHandle handle_;  // Null once the cursor has been ended.
};

/// The same, for members that are to be changed.
class KEL_EXPORT GenericIf::AttributeIterator : public AttributeIteratorConst {
 public:
  Ptr<GenericIf> object() const;

 private:
  friend class GenericIf;

  explicit AttributeIterator(AttributeIteratorConst cursor) noexcept
      : AttributeIteratorConst(std::move(cursor)) {}
};

}  // namespace Kel
