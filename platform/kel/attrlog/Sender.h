// The sending half of a connection: announcements, releases and the flush.
#pragma once

#include <kel/attrlog/Demuxer.h>

#include <exception>
#include <unordered_set>

namespace Kel::NboAttrLog {

class Sender {
 public:
  explicit Sender(Demuxer& demuxer) noexcept : demuxer_(demuxer), out_(*demuxer.out()) {}

  // As in `Connection`.
  void attach(Entity& entity);
  void detach(Entity& entity);
  void flush();

  /// The entity's state is being brought up to date here again, by the first sync of a connection.
  /// Every peer to which this end has attached it hears that its own first sync goes on until then.
  static void passOnFirstSync(Entity& entity);

  bool isFlushing() const noexcept { return flushing_; }
  /// The bindings of the entities that are to be sent again after an error.
  ListRaw<Demuxer::Binding> const& resends() const noexcept { return resends_; }
  bool hasWork() const noexcept {
    return !scheduled_.empty() || !releases_.empty() || !resends_.empty();
  }

  /// As `Entity::entityId`.
  EntityId idOf(Entity& entity, bool mayAnnounce, bool holdWeakly);

  /// Something was deferred to `flowOut`.
  void schedule(FlowOut& flowOut) noexcept;
  /// Gives `adapter` a flow-out in which everything is dirty, in the place of any that it has.
  void scheduleAll(StreamAdapter& adapter);
  /// The binding has lost its adapter. It keeps its id from being used until the peer is told.
  void queueRelease(Demuxer::Binding& binding) noexcept;
  /// A writer of `adapter` has thrown, and its change may be lost.
  void errorIs(StreamAdapter& adapter, std::exception_ptr const& error) noexcept;

  /// Hands every binding that has an adapter back to the demultiplexer's own list.
  void shutDown() noexcept;

 private:
  using Binding = Demuxer::Binding;

  Binding* bindingOf(Entity& entity) const;
  void refuseUnlessWritable(Entity& entity);
  template <class Announce>
  EntityId announce(Entity& entity, Binding::Role role, bool holdWeakly, Announce const& write);
  void writeSyncMode(StreamAdapter& adapter, StreamAdapter::SyncMode mode);
  void resynchronise(StreamAdapter& adapter);
  void writeRelease(Binding& binding);

  void serve(FlowOut& flowOut, ListRaw<FlowOut>& waiting);
  void endPass(StreamAdapter& adapter, FlowOut& flowOut);
  /// Whether a child that `flowOut` has scheduled still has something to write, or to write again.
  bool isWritingChildren(FlowOut& flowOut) const;
  /// Whether the adapter of that id has something to write.
  bool isWriting(EntityId id) const noexcept;
  void recover(StreamAdapter& adapter, std::exception_ptr const& error) noexcept;
  void noteWaitingForRoom() noexcept;

  Demuxer& demuxer_;
  Out& out_;
  ListRaw<FlowOut> scheduled_;  // In the order of their turns.
  ListRaw<Binding> releases_;
  ListRaw<Binding> resends_;  // Entities that are to be sent again after an error.
  std::unordered_set<Name> attachedNames_;
  std::exception_ptr error_;  // For the next flush to throw.
  bool flushing_ = false;
};

}  // namespace Kel::NboAttrLog
