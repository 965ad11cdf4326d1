// One end of a replication link.
#pragma once

#include <kel/attrlog/Exceptions.h>
#include <kel/attrlog/Out.h>
#include <kel/entity/Dir.h>

#include <cstddef>
#include <span>

namespace Kel::NboAttrLog {

/// Turns changes into bytes, and bytes into changes. It does no I/O: its owner carries the bytes
/// over any reliable, ordered stream.
///
///     Connection link(dir);
///     link.attach(card);
///     ...
///     link.flush();                        // whenever the stream can take more
///     link.consume(send(link.output()));
///     link.receive(bytes);                 // whenever the stream has brought something
///
/// Either end may change an entity, but changes that cross each other on the way are not
/// reconciled. That includes the end that receives the entity's first sync, while the sync
/// arrives: what it changes is newer than what the sync carries, so it stays, and reaches the peer.
/// Meanwhile a collection that it would send whole waits for the end of the sync. This holds for
/// the attributes of its owned children too, such as an FPGA pin's `isNondestructing`, on a
/// reconnect as well; but what an end sets in a child of a replica may still be undone, while a
/// first sync of the entity is under way here or at an end that passes it on, or by the next first
/// sync when it was set while the link was down: so a child's own attributes are set at the end
/// that attached the entity.
///
/// What this end changes in its replica while the link is down, or before a new connection has
/// announced the entity again, is newer than the next first sync too: when the old connection
/// ends, the replica's adapters keep what it had not handed to the stream, and note each change
/// from then on; the next connection sends all that, and both ends keep it. The notes take no more
/// room than the entity has parts. Bytes that `consume` has let go count as delivered.
///
/// A peer that passes the entity on, a relay, ends this end's first sync only once its own copy
/// is whole: while its own first sync is under way, or its own link has broken before that sync was
/// through, this end's entry says `Synchronising`, and what this end changes meanwhile is newer
/// than what the relay passes on. When the relay's own upstream link is made again, it tells this
/// end so, and the same holds until its new first sync is through. But what this end had sent just
/// before it heard so may be crossed by what the relay passes on: so an entity that may be changed
/// while links break is changed at the end that attached it, or at that end's peer, and not at an
/// end that has it through a relay. While an end's first sync through a relay is under way, it
/// makes no FPGA pin under a name that the sync may still bring: the relay keeps the source's
/// attributes of such a pin, and the two would differ. A relay whose copy is detached by its own
/// peer, or removed by its program, before it is whole passes on what it has: its own peer's copy
/// is whole only as far as the relay's was.
///
/// On a new connection, an entity that the replica referred to is taken again for the peer's entity
/// of the same type, name and constructor arguments, and the FPGA pins built on it stay as they
/// are, even where several such entities are alike. Where none matches, the entity arrives as a
/// new object.
///
/// A collection's `…Notify` of a key under which it holds nothing says so to the peer, as a
/// deletion would.
class KEL_EXPORT Connection {
 public:
  struct Options {
    /// While this many bytes wait in the output, a change is only noted, and a later `flush` sends
    /// the latest value. At least 1.
    std::size_t outputCapacity = std::size_t{64} * 1024;
    /// A change made at this end is not sent, and makes the next `flush` throw `ReadOnlyException`;
    /// `attach` throws it at once. An entity whose state adapter converts to writable is exempt.
    bool readOnly = false;
    /// Every record from the peer is refused.
    bool peerReadOnly = false;
    /// The writers decide for themselves whether there is room. A value that has waited once may
    /// then be sent more than once.
    bool writerDecides = false;
    /// With `writerDecides`: every change waits for a `flush`, even if there is room.
    bool forcedDeferral = false;
  };

  /// The entities that the peer attaches appear in `dir`, which the connection holds. Throws
  /// `RangeException` for a null directory, and for a capacity of 0.
  ///
  /// The connection and its entities belong to the calling thread. A thread that accepts peers for
  /// a worker must hand over the socket, and not a connection.
  Connection(Ptr<Dir> const& dir, Options const& options);
  explicit Connection(Ptr<Dir> const& dir);
  Connection(Connection const&) = delete;
  Connection& operator=(Connection const&) = delete;
  /// Leaves the entities as they are, and those of the peer in the directory, where a new
  /// connection will bring the same objects up to date, with what this end changed meanwhile. Once
  /// that has begun, the old one must be given no more bytes: its records would undo newer ones.
  ///
  /// A card that was detached in between stays in the directory as `Local`, for the program to
  /// remove.
  ~Connection();

  /// Announces `entity` for the peer's directory, whatever the room; `flush` sends all of it, and
  /// its changes follow. The connection holds it until `detach`. Does nothing if either end has
  /// attached it already, and the peer's attachment has arrived.
  ///
  /// After a break, the end that attached a card attaches it again, on the new connection, and the
  /// peer does not attach its replica back: if both do at once, `receive` throws `AttrLogException`
  /// ("… is already on this connection") at the end that holds the replica.
  ///
  /// Throws `NameInUseException` if another entity is attached under its name, `RangeException` if
  /// it is null, an owned child, the peer's or of a class that cannot be replicated, and
  /// `ReadOnlyException` at a read-only end. None of these writes anything.
  ///
  /// An entity that is referred to follows by itself if it has no parent. If it has one, it must be
  /// attached too: until then the attribute that refers to it waits, and so may other deferred
  /// changes of the same entity. If it is a constructor argument of `entity`, it must be attached
  /// first, or this throws `EntityIdUnavailableException`.
  ///
  /// For each entity the connections must form a tree: a card on two links into one directory
  /// echoes its changes for ever. And in a directory the name is the identity: if two peers attach
  /// a card "c" of one type, the later one's state overwrites the earlier one at its own source,
  /// unless that source has `peerReadOnly`.
  void attach(Ptr<Entity> const& entity);
  /// Has the peer let go of `entity`. Does nothing unless this end attached it. If it is still
  /// referred to, later references to it make a second object at the peer.
  void detach(Ptr<Entity> const& entity);

  /// Writes what was deferred, as far as there is room.
  ///
  /// If a change could not be written since the last call, throws that error instead; unless it was
  /// a `ReadOnlyException`, the next call sends the entity again.
  void flush();

  /// The bytes that wait to be sent. They end with a whole record, and are valid until an entity
  /// changes or another operation of the connection is called.
  ///
  /// They may grow during a `receive` of this thread, on any connection: a reactor there may change
  /// an entity that this one carries. So a caller takes the size before it hands them on, and
  /// consumes that many.
  std::span<std::byte const> output() const noexcept { return out_->finished(); }
  /// The first `count` bytes of `output` have left. Throws `RangeException` if it has fewer.
  void consume(std::size_t count) { out_->consume(count); }

  /// Applies the records that `bytes` complete. They may be cut anywhere, and are copied.
  ///
  /// A bad record changes nothing, and throws: `AttrLogException`, `RangeException` for a null
  /// member, or `InternalException` for one from a read-only peer. The announcement of an entity
  /// that this end could not announce again in one frame is one too: passed on, it would close that
  /// connection. The replica may lack that record, and a new connection is the way to be sure. The
  /// records behind it wait: a caller that goes on feeding must also call this without bytes until
  /// it returns, or they pile up.
  ///
  /// A record's changes are made through the entities' mutators. When a notification throws, as a
  /// writer's refusal or a reactor whose `onNotificationException` throws again, the change stays
  /// made, as it would after a local mutator: the record is finished, and then its first exception
  /// reaches the caller, with the records behind it waiting as above. The record's other
  /// exceptions reach only each reactor's `onNotificationException`.
  ///
  /// A reference to an entity that has died at this end is stored as null, and then throws
  /// `AttrLogReferenceException`. Even a swap of two pins does that to one that only the card held:
  /// so an end that is written to holds, or attaches, the entities that its cards refer to.
  ///
  /// What a reactor changes while a collection's stale members are being deleted is sent, whether
  /// an end marker or sync mode 1 ends the collection, and stays. What it throws there is thrown
  /// once the record is done: every stale member is deleted, and sync
  /// mode 1 still ends every collection and makes the entry synchronised. When this end's own work
  /// for a sync mode throws anything but `std::bad_alloc`, the entry is not made synchronised on
  /// this connection: stale members may be left, and a new connection is the way to be sure.
  ///
  /// When memory runs out while a record is taken, this end may have lost the record, or applied
  /// part of it, and the peer never sends it again. So a `std::bad_alloc` from the record, even one
  /// that a reactor's `onNotificationException` throws again, closes the connection once the record
  /// is done. It reaches the caller in the place of the record's first exception. Every entry that
  /// the connection kept is then `Local`, until a new connection has brought it up to date.
  ///
  /// A broken frame closes the connection too, and so does a record too long to be sent. From then
  /// on `attach`, `flush` and `receive` throw `ConnectionClosedException`. The last two do not
  /// nest: called from a reactor that this connection reached, they throw `InternalException`.
  void receive(std::span<std::byte const> bytes);

  /// Whether nothing waits in the output, and nothing is deferred. A relay that owes its peer the
  /// rest of a first sync is not idle while its own copy is not whole yet, even if its own link has
  /// broken meanwhile.
  bool idle() const noexcept;

  /// The output, for the operations of entities and state adapters that take one. Never null.
  Ptr<Out> const& out() const noexcept { return out_; }

 private:
  Ptr<Demuxer> enter() const;

  Ptr<Demuxer> demuxer_;
  Ptr<Out> out_;
};

}  // namespace Kel::NboAttrLog
