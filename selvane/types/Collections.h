// What the collections of the cards have in common: entries, iterators and pending keys.
//
// A collection is a `Kel::HashMap`, which gives its `size` and `version` and can be walked with a
// range-based `for`, in an order that depends only on the names. An iterator is false at the end.
// It gives the current member through `ptr`, `*` and `->` and its name through `key`, and moves
// with `advance` or `++`. It stays valid whatever becomes of the collection's members.
#pragma once

#include <kel/core/HashMap.h>
#include <kel/entity/Entity.h>

namespace Inventory {

/// The place of a `T` in a reference collection, under the `T`'s name.
template <class T>
class KEL_EXPORT ReferenceEntry : public Kel::HashMapMember {
 public:
  using Target = T;

  /// Throws `Kel::RangeException` for null.
  explicit ReferenceEntry(Kel::Ptr<T> const& value)
      : HashMapMember(Kel::validPtr(value)->name()), value_(value) {}

  /// Never null, also after the entry has left its collection.
  Kel::Ptr<T> const& value() const noexcept { return value_; }

 private:
  template <class Card, class Row>
  friend void addReference(Card& card, Row const& row, Kel::Ptr<typename Row::Member> const& value);

  Kel::Ptr<T> value_;
};

/// What `entry` refers to. Null for null.
template <class T>
T* targetOf(ReferenceEntry<T> const* entry) noexcept {
  return entry ? entry->value().get() : nullptr;
}

/// Walks the elements of a collection, whose card must outlive it. It is made from the collection,
/// and optionally the key at which to start.
template <class Element>
using ElementIteratorConst = typename Kel::HashMap<Element>::IteratorConst;

/// Walks the elements of a collection, and keeps its card alive.
template <class Element>
class ElementIterator : public Kel::HashMap<Element>::Iterator {
 public:
  ElementIterator(Kel::HashMap<Element>& collection, Kel::Entity& card) noexcept
      : Kel::HashMap<Element>::Iterator(collection), card_(&card) {}

 private:
  Kel::Ptr<Kel::Entity> card_;
};

/// Makes an iterator over the entries of a reference collection give the entities instead.
template <class Target, class EntryIterator>
class TargetIterator : public EntryIterator {
 public:
  using EntryIterator::EntryIterator;

  /// Null at the end.
  Kel::Ptr<Target> ptr() const noexcept { return targetOf(this->element().get()); }
  Kel::Ptr<Target> operator*() const noexcept { return ptr(); }
  Target* operator->() const noexcept { return targetOf(this->element().get()); }
};

template <class Entry>
using ReferenceIteratorConst = TargetIterator<typename Entry::Target, ElementIteratorConst<Entry>>;
template <class Entry>
using ReferenceIterator = TargetIterator<typename Entry::Target, ElementIterator<Entry>>;

/// What a reactor that defers its notifications remembers of one collection.
struct PendingKey {
  Kel::String8 lastKey;
  unsigned char count = 0;
};

}  // namespace Inventory
