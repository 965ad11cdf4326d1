// The position of a generic client in a collection.
#pragma once

#include <kel/generic/Cursor.h>
#include <selvane/types/Attribute.h>

#include <memory>

namespace Inventory {

template <Collection Row>
class CollectionCursor final : public Kel::GenericIf::Cursor {
 public:
  using Iterator = ElementIteratorConst<typename Row::Element>;

  CollectionCursor(Kel::Entity& card, Iterator const& position)
      : card_(&card), position_(position) {}

  Kel::Entity* object() const override { return Row::memberOf(position_.element().get()); }
  void advance() override { position_.advance(); }
  std::unique_ptr<Cursor> clone() const override {
    return std::make_unique<CollectionCursor>(*this);
  }

 private:
  Kel::Ptr<Kel::Entity> card_;  // The interface may be given another while the cursor lives.
  Iterator position_;
};

/// A cursor on the first member, or with a `key` on the member under that. Null if there is no such
/// member.
template <Collection Row>
Kel::GenericIf::IteratorHandle openCursor(typename Row::Owner& card, Row const& row,
                                          Kel::Name const* key) {
  using Iterator = typename CollectionCursor<Row>::Iterator;
  auto const& collection = card.*row.field;
  if (key && !collection.find(*key)) return nullptr;
  return std::make_unique<CollectionCursor<Row>>(
      card, key ? Iterator(collection, *key) : Iterator(collection));
}

}  // namespace Inventory
