// How the record of each kind of attribute is read. It reaches the entity through the same mutators
// as a local change. A payload is read whole before anything changes.
#pragma once

#include <selvane/attrlog_in/ChildReaders.h>
#include <selvane/attrlog_in/Record.h>
#include <selvane/attrlog_out/Writers.h>

namespace Inventory {

/// Reads what the writer's `operator<<` writes: a `bool` or an unsigned number in as many bytes as
/// its type has, and a class through its constructor from an input.
template <class T>
T readValue(Kel::NboAttrLog::In& in) {
  if constexpr (std::is_same_v<T, bool>) {
    return in.nextbool();
  } else if constexpr (std::unsigned_integral<T>) {
    return Kel::NboAttrLog::loadNumber<T>(in.nextBytes(sizeof(T)).data());
  } else {
    return T(&in, Kel::StreamBogon());
  }
}

template <class Row, class T>
[[gnu::always_inline]] inline void setOrRewrite(AdapterFor<Row>& adapter, Row const& row,
                                                Record& record, T const& value) {
  if (!record.applies) return runWriter(adapter, row);
  record.notifications.take([&] { (ownerOf<Row>(adapter).*row.set)(value); });
}

template <Collection Row>
void readAddition(AdapterFor<Row>& adapter, Row const& row, Record& record) {
  auto const member = readReference<typename Row::Member>(adapter, record.in);
  auto& card = ownerOf<Row>(adapter);
  // A member has no null to stand in for it, so the record is refused, and says which id it was.
  if (!member) record.in.refuseUnknownId(card, row.id);
  if (!record.applies) return runWriter(adapter, row, Kel::validPtr(member)->name());
  if (member && isOutdated(adapter, row, record, member->name())) return;
  record.notifications.take([&] { (card.*row.add)(member); });
  // A reactor may have removed it again. A null one was refused by `add`.
  if (auto* const entry = member ? (card.*row.field).find(member->name()) : nullptr) {
    entry->kelMarkedForDeletionIs(false);
  }
}

/// `key` is a collection's, or nothing.
template <Container Row, class... Key>
void deleteOrRewrite(AdapterFor<Row>& adapter, Row const& row, Record& record, Key const&... key) {
  if (!record.applies) return runWriter(adapter, row, key...);
  record.notifications.take([&] { (ownerOf<Row>(adapter).*row.del)(key...); });
}

/// Whether a record of that number is the row's.
template <class Row>
constexpr bool takes(Row const& row, Kel::AttributeId id) {
  return Logged<Row> && (id == row.id || (Container<Row> && id == -row.id));
}

template <Logged Row>
void apply(AdapterFor<Row>& adapter, Row const& row, Record& record) {
  if constexpr (Row::kind == Kind::Value) {
    setOrRewrite(adapter, row, record, readValue<typename Row::Type>(record.in));
  } else if constexpr (Row::kind == Kind::Reference) {
    setOrRewrite(adapter, row, record, readReference<typename Row::Type>(adapter, record.in));
  } else if (record.id < 0) {
    if constexpr (Collection<Row>) {
      Kel::Name const key = record.in.nextString();
      if (!isOutdated(adapter, row, record, key)) deleteOrRewrite(adapter, row, record, key);
    } else {
      deleteOrRewrite(adapter, row, record);
    }
  } else if constexpr (Owned<Row>) {
    readCreation(adapter, row, record);
  } else {
    readAddition(adapter, row, record);
  }
}

template <Logged Row>
[[gnu::noinline]] void applyUnlessOutdated(AdapterFor<Row>& adapter, Row const& row,
                                           Record& record) {
  if (!isOutdated(adapter, row, record)) apply(adapter, row, record);
}

template <Logged Row>
void read(AdapterFor<Row>& adapter, Row const& row, Record& record) {
  // A collection's record is checked by its key. Without a first sync the check is one test.
  auto const* const demuxer = record.in.demuxer();
  if (!Collection<Row> && demuxer && demuxer->isReceivingFirstSync()) [[unlikely]] {
    return applyUnlessOutdated(adapter, row, record);
  }
  apply(adapter, row, record);
}

/// A wrapper may carry only the records of owned children.
template <class Entity>
bool acceptsWrapped(Kel::AttributeId id) {
  return anyRow<Entity>([&]<class Row>(Row const& row) { return Owned<Row> && takes(row, id); });
}

/// `handleAttrDeserialization`.
template <class Entity>
void handleRecord(AdapterOf<Entity>& adapter, Kel::AttributeId id,
                  Kel::StreamAdapter::DeserializationOptions options, unsigned detail,
                  Kel::Ptr<Kel::NboAttrLog::In> const& given) {
  using Kel::NboAttrLog::kWrapperRecord;
  constexpr bool kOwnsChildren = anyRow<Entity>([]<class Row>(Row const&) { return Owned<Row>; });

  Kel::withIncomingRecord(adapter, id, given, [&](Kel::NboAttrLog::In& in) {
    Kel::Entity const* const entity = adapter.kelNotifierEntity();  // The frame holds it.
    Record record{in, id, !given};
    if (kOwnsChildren && (id == kWrapperRecord || id == -kWrapperRecord)) {
      unwrap(record, acceptsWrapped<Entity>);
      if (record.applies) adapter.refuseReadOnlyProxy(record.id);
    }
    bool const handled = anyRow<Entity>([&]<class Row>(Row const& row) {
      if (!takes(row, record.id)) return false;
      if constexpr (Logged<Row>) read(adapter, row, record);
      return true;
    });
    // An unknown id was met before anything changed, and is thrown before what reactors threw.
    if (handled && record.applies) in.checkReferences(*entity, record.id);
    record.notifications.rethrow();
    if (handled) return;
    if (id == Kel::NboAttrLog::kSyncModeRecord) return adapter.handleSyncModeRecord(in);
    adapter.doBaseKelNboAttrLogSaMsg(record.id, options, detail, given);
  });
}

/// `newEntityFromAttrLog`.
template <class Entity>
Kel::Ptr<Kel::Entity> readEntity(Kel::Ptr<Kel::NboAttrLog::In> const& in) {
  std::size_t const start = Kel::validPtr(in)->readPosition();
  Kel::Name const name = in->nextString();
  ArgumentsOf<Entity> arguments;
  readArguments(nullptr, *in, arguments);
  // This end's orphan record gives the name and the arguments the bytes that they take here, and
  // names the bases too, which the peer may have left out.
  checkAnnounceable(typeChain<Entity>(), in->readPosition() - start);
  return std::apply([&](auto const&... value) { return Kel::makePtr<Entity>(name, value...); },
                    arguments.values());
}

}  // namespace Inventory
