// A record on its way through a reader.
#pragma once

#include <kel/core/FirstError.h>
#include <selvane/attrlog_out/Gate.h>

#include <optional>
#include <span>
#include <string_view>

namespace Inventory {

struct Record {
  Kel::NboAttrLog::In& in;
  /// Negative for a deletion.
  Kel::AttributeId id;
  /// The record came from the adapter's own connection, and changes the entity. Otherwise it is
  /// only read, and the adapter writes what the entity holds in its place.
  bool applies;
  /// Where a wrapper has put the child's id, if not behind the constructor arguments.
  std::optional<std::size_t> childIdPosition{};
  /// What the mutators threw. As after a local mutator, the change stays made: the reader finishes
  /// the record's own work, and the first of these is thrown after it.
  Kel::FirstError notifications{};
};

/// Whether this end has changed the row, or its member under `key`, while the peer sends the entity
/// whole for its first sync. The change is newer than the record, which leaves it alone.
template <Logged Row, class... Key>
[[gnu::always_inline]] inline bool isOutdated(AdapterFor<Row> const& adapter, Row const& row,
                                              Record const& record, Key const&... key) {
  return record.applies && isNewerHere(firstSyncChanges(record.in.demuxer(), adapter), row, key...);
}

/// Reads the head of a wrapper record. The record takes the first of its candidate numbers for
/// which `accepts` is true, if there is one, and is left at that number's payload.
void unwrap(Record& record, bool (*accepts)(Kel::AttributeId candidate));

/// Reads a reference, and tells the adapter's message channel.
template <class T>
Kel::Ptr<T> readReference(StateAdapter& adapter, Kel::NboAttrLog::In& in) {
  Kel::Ptr<T> target = in.nextEntity<T>();
  adapter.msgChannelModeIs(Kel::MsgChannel::Mode::EntityRecord);
  return target;
}

/// Throws `AttrLogException` if this end could not announce an entity of `types`, the most derived
/// first, whose name and constructor arguments take `argumentsSize` bytes. Accepted, it would close
/// whichever connection it is relayed on.
void checkAnnounceable(std::span<std::string_view const> types, std::size_t argumentsSize);

// The constructor arguments that follow a name. There is no adapter for those of an orphan.
inline void readArguments(StateAdapter* /*adapter*/, Kel::NboAttrLog::In& /*in*/,
                          NoArguments& /*arguments*/) {}
void readArguments(StateAdapter* adapter, Kel::NboAttrLog::In& in, DomainArguments& arguments);
void readArguments(StateAdapter* adapter, Kel::NboAttrLog::In& in, FpgaPinArguments& arguments);

}  // namespace Inventory
