// How the creation record of an owned child is applied.
//
// The reader only peeks at the child's id. It is the adapter's own writer that takes it, when the
// notification reaches it with the `Active` bit set: so the child is bound before any other reactor
// hears of it. If the bit is still set afterwards, the child was there already or the adapter is
// switched off, and the reader runs the writer itself. What a mutator throws waits in the
// record's `notifications`, and the creation goes on.
#pragma once

#include <selvane/attrlog_in/Record.h>
#include <selvane/attrlog_out/Children.h>

namespace Inventory {

/// The child's id, at which the input is left. Throws unless it may be given to `current`, the
/// child whose place the record is about, or to one that takes that place. `current` may be null.
Kel::EntityId peekChildId(StateAdapter const& adapter, Kel::NboAttrLog::In& in,
                          Kel::Entity const* current);

/// Whether `child` is only a namesake of the one that has this id.
bool isNamesake(StateAdapter const& adapter, Kel::Entity* child, Kel::EntityId id);

template <class Card, class Child>
void applyCreation(AdapterOf<Card>& adapter, OwnedSingleton<Card, Child> const& row, Record& record,
                   Kel::Name const& name, ArgumentsOf<Child> const& arguments) {
  Card& card = ownerOf<OwnedSingleton<Card, Child>>(adapter);
  Kel::EntityId const id = peekChildId(adapter, record.in, (card.*row.field).get());
  record.notifications.take([&] {
    Kel::MsgChannel::DeserializingEidAnchor const anchor(id, &card);
    findOrCreate(card, row, name, arguments);
  });
  if (adapter.kel_bitSet().isActive() && isNamesake(adapter, (card.*row.field).get(), id)) {
    {
      // The other connections pass on the new child, and not a deletion before it.
      Kel::StreamAdapter::OthersDeferScope const passOnTheNewOne(adapter);
      record.notifications.take([&] { (card.*row.del)(); });
    }
    // A reactor to the deletion may have changed the child during a first sync, which is newer.
    adapter.kel_bitSet().isActiveIs(!isOutdated(adapter, row, record));
    if (adapter.kel_bitSet().isActive()) {
      record.notifications.take([&] { findOrCreate(card, row, name, arguments); });
    }
  }
  if (adapter.kel_bitSet().isActive()) runWriter(adapter, row);
}

/// What this end has changed in `child` during the owner's first sync: it goes on in a namesake
/// that takes its place. What keepers noted in it before is older than the peer's new member, and
/// goes with the old one.
template <class Child>
Kel::NboAttrLog::Changes changesOf(StateAdapter const& parent, Child& child) {
  Kel::StreamAdapter::takeChangesOf(child, nullptr);
  auto const adapter = childAdapter(parent, child);
  auto* const demuxer = parent.streamDemuxer();
  auto const* const noted = adapter && demuxer ? demuxer->firstSync(adapter->entityId()) : nullptr;
  return noted ? *noted : Kel::NboAttrLog::Changes();
}

/// Gives `made`, which takes the place of `old`, its values. Those that `changes` name are this
/// end's, and are sent; the others are as the peer last said, and its own records follow.
template <class Child>
void takeValues(StateAdapter const& parent, Child const& old, Child& made,
                Kel::NboAttrLog::Changes const& changes) {
  if constexpr (kHasOwnRecords<Child>) {
    auto const adapter = childAdapter(parent, made);
    forEachOwnRow<Child>([&]<class Row>(Row const& row) {
      if constexpr (Logged<Row> && Row::kind == Kind::Value) {
        bool const isOwn = changes.contains({row.id, Kel::Name()});
        std::optional<StateAdapter::IsActiveAnchor> asThePeers;
        if (!isOwn && adapter) asThePeers.emplace(*adapter);
        (made.*row.set)(row.get(old));
        // The new one may have had the value already, and the peer's records are to follow.
        if (isOwn && adapter) runWriter(*adapter, row);
      }
    });
  }
}

/// The member of that name has other constructor arguments, and those never change: so it is
/// deleted and made anew, with the `Active` bit set for the new one, which takes the values of the
/// old one. What this end changed in the old one during the owner's first sync is sent.
template <class Card, class Child>
[[gnu::noinline]] void makeAnew(AdapterOf<Card>& adapter, OwnedCollection<Card, Child> const& row,
                                Record& record, Kel::Name const& name,
                                ArgumentsOf<Child> const& arguments) {
  Card& card = ownerOf<OwnedCollection<Card, Child>>(adapter);
  Kel::Ptr<Child> const old = findMember(card, row, name);
  Kel::NboAttrLog::Changes const changed =
      old ? changesOf(adapter, *old) : Kel::NboAttrLog::Changes();
  // The other connections pass on the new member, with the old one's values, and not a deletion
  // before it.
  Kel::StreamAdapter::OthersDeferScope const passOnTheNewOne(adapter);
  record.notifications.take([&] { (card.*row.del)(name); });
  // A reactor to the deletion may have changed the member during a first sync, which is newer.
  adapter.kel_bitSet().isActiveIs(!isOutdated(adapter, row, record, name));
  if (!adapter.kel_bitSet().isActive()) return;
  record.notifications.take([&] {
    try {
      findOrCreate(card, row, name, arguments);
    } catch (Kel::NameInUseException const&) {
      // A reactor to the deletion has made another under that name, which is the newer.
      adapter.kel_bitSet().isActiveIs(false);
    }
  });
  auto* const made = findMember(card, row, name);
  if (old && made && made != old.get()) {
    record.notifications.take([&] { takeValues(adapter, *old, *made, changed); });
  }
}

/// Whether an argument that a member holds stands for the one that a record gives: it is the same,
/// or, as a new connection may take one kept entity for another, one of the same type, name and
/// arguments that is only referred to, which nothing on the wire tells apart from it.
template <class Argument>
bool isAlike(Argument const& held, Argument const& given) {
  if constexpr (requires { held->hasSameConstructorArguments(*given); }) {
    if (held == given) return true;
    return held && given && !held->parent() && !given->parent() &&
           held->fwkType() == given->fwkType() && held->name() == given->name() &&
           held->hasSameConstructorArguments(*given);
  } else {
    return held == given;
  }
}

/// Whether `member`, during its owner's first sync, was made of arguments alike these.
template <class Child>
bool isMadeOfAlike(StateAdapter const& adapter, Child const* member,
                   ArgumentsOf<Child> const& arguments) {
  if (!member || !firstSyncChanges(adapter)) return false;
  return std::apply(
      [&](auto const&... held) {
        return std::apply([&](auto const&... given) { return (isAlike(held, given) && ...); },
                          arguments.values());
      },
      ArgumentsOf<Child>::of(*member).values());
}

template <class Card, class Child>
void applyCreation(AdapterOf<Card>& adapter, OwnedCollection<Card, Child> const& row,
                   Record& record, Kel::Name const& name, ArgumentsOf<Child> const& arguments) {
  Card& card = ownerOf<OwnedCollection<Card, Child>>(adapter);
  Kel::EntityId const id = peekChildId(adapter, record.in, findMember(card, row, name));
  bool sameArguments = true;
  record.notifications.take([&] {
    Kel::MsgChannel::DeserializingEidAnchor const anchor(id, &card);
    try {
      findOrCreate(card, row, name, arguments);
    } catch (Kel::NameInUseException const&) {
      sameArguments = isMadeOfAlike(adapter, findMember(card, row, name), arguments);
    }
  });
  if (!sameArguments) makeAnew(adapter, row, record, name, arguments);
  // A namesake is kept all the same, and bound to the new id.
  if (adapter.kel_bitSet().isActive()) runWriter(adapter, row, name);
  // A reactor may have removed it again.
  if (auto* const member = findMember(card, row, name)) member->kelMarkedForDeletionIs(false);
}

template <Owned Row>
void readCreation(AdapterFor<Row>& adapter, Row const& row, Record& record) {
  Kel::Name const name = record.in.nextString();
  if constexpr (Collection<Row>) {
    if (isOutdated(adapter, row, record, name)) return;
  }
  ArgumentsOf<typename Row::Member> arguments;
  readArguments(&adapter, record.in, arguments);
  if (record.childIdPosition) record.in.readPositionIs(*record.childIdPosition);

  if (record.applies) {
    applyCreation(adapter, row, record, name, arguments);
    adapter.msgChannelModeIs(Kel::MsgChannel::Mode::EntityRecord);
  } else if constexpr (Collection<Row>) {
    runWriter(adapter, row, name);
  } else {
    runWriter(adapter, row);
  }
}

}  // namespace Inventory
