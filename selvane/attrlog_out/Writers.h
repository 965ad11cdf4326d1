// The record that each kind of attribute writes. docs/wire-format.md gives their bytes.
#pragma once

#include <selvane/attrlog_out/Children.h>
#include <selvane/attrlog_out/Gate.h>

#include <array>

namespace Inventory {

// Values.

template <Logged Row>
  requires(Row::kind == Kind::Value)
void write(AdapterFor<Row>& adapter, Row const& row) {
  using namespace Kel::NboAttrLog;
  constexpr HeaderFields kFields =
      std::is_scalar_v<typename Row::Type> ? kSmallValueFields : kPayloadFields;
  throughGate(adapter, row, [&](Out& out) {
    writeRecord(out, {adapter.entityId(), row.id, kFields}, row.get(ownerOf<Row>(adapter)));
    return Outcome::Written;
  });
}

// References, alone or in a collection.

/// The record that gives the id of `target`, which may be null.
void writeReferenceRecord(StateAdapter& adapter, Kel::AttributeId id, Kel::Entity* target);
/// The record that says that the collection has nothing under `key`.
void writeDeletionRecord(StateAdapter& adapter, Kel::AttributeId id, Kel::Name const& key);

template <class Card, class T>
void write(AdapterOf<Card>& adapter, Reference<Card, T> const& row) {
  throughGate(adapter, row, [&](Kel::NboAttrLog::Out&) {
    T* const target = (ownerOf<Reference<Card, T>>(adapter).*row.field).get();
    return deferIfUnavailable(adapter, row, [&] { writeReferenceRecord(adapter, row.id, target); });
  });
}

template <class Card, class Entry>
Outcome writeMember(StateAdapter& adapter, ReferenceCollection<Card, Entry> const& row,
                    Kel::Name const& key, typename Entry::Target* member) {
  auto const writeNow = [&](Kel::NboAttrLog::Out&) {
    return deferIfUnavailable(adapter, row, [&] {
      member ? writeReferenceRecord(adapter, row.id, member)
             : writeDeletionRecord(adapter, row.id, key);
    });
  };
  return throughGate(adapter, row, writeNow, key);
}

// Owned children, alone or in a collection.

template <class Card, class Child>
void write(AdapterOf<Card>& adapter, OwnedSingleton<Card, Child> const& row) {
  using namespace Kel::NboAttrLog;
  auto const* const card = static_cast<Card const*>(adapter.kelNotifierEntity());
  writeChild(adapter, row, card ? (card->*row.field).get() : nullptr,
             [&](Out& out) { writeRecord(out, {adapter.entityId(), -row.id, kNoPayloadFields}); });
}

template <class Card, class Child>
Outcome writeMember(StateAdapter& adapter, OwnedCollection<Card, Child> const& row,
                    Kel::Name const& key, Child* member) {
  auto const writeAbsence = [&](Kel::NboAttrLog::Out&) {
    writeDeletionRecord(adapter, row.id, key);
  };
  return writeChild(adapter, row, member, writeAbsence, key);
}

/// Writes what the collection holds under `key` now.
template <Collection Row>
void write(AdapterFor<Row>& adapter, Row const& row, Kel::Name const& key) {
  bool const hasCard = adapter.kelNotifierEntity() != nullptr;
  writeMember(adapter, row, key, hasCard ? findMember(ownerOf<Row>(adapter), row, key) : nullptr);
}

// The entity as a whole.

/// The qualified names of the class and of its bases in this library, the most derived first.
template <class Entity, class... Derived>
constexpr auto typeChain() {
  if constexpr (std::is_same_v<Entity, Kel::Entity>) {
    return std::array{Derived::Attr::qualifiedName...};
  } else {
    return typeChain<BaseOf<Entity>, Derived..., Entity>();
  }
}

/// `doSerializeOrphan`.
template <class Entity>
void writeOrphan(AdapterOf<Entity>& adapter) {
  if (!isMounted(adapter)) return;
  repeatIfDiscarded([&] {
    adapter.writeOrphanRecord(typeChain<Entity>(), [&](Kel::NboAttrLog::Out& out) {
      writeArguments(out, *adapter.notifier());
    });
  });
  adapter.doThis();
}

/// `doNotification`.
template <class Entity>
void writeByNumber(AdapterOf<Entity>& adapter, Kel::AttributeId id, void const* key) {
  forEachRow<Entity>([&]<class Row>(Row const& row) {
    if constexpr (Collection<Row>) {
      if (id != row.id && id != -row.id) return;
      if (!key) Kel::throwRangeException("a change of a collection needs a key");
      runWriter(adapter, row, *static_cast<Kel::Name const*>(key));
    } else if constexpr (Logged<Row>) {
      if (id == row.id) runWriter(adapter, row);
    }
  });
}

}  // namespace Inventory
