#include <simulation/Link.h>

#include <simulation/Meddlers.h>

namespace Simulation {

using Testing::Connection;

// The end on the writer's side, unless the root lies on the other side, and that side has the card.
// What the writer changed meanwhile, even while the link was broken, is newer than the sync.
bool Link::feeds(End const& end, Entity const& entity) const {
  std::string const name = entity->name().str();
  if (auto const attacher = attacher_.find(name); attacher != attacher_.end()) {
    // Unless the one that attached it has let go of it since.
    if (attacher->second->node.dir()->entity(name)) return attacher->second == &end;
  }
  if (writers_.relaysWait() && end.node.upstreamOf(name) && !end.node.isComplete(*entity)) {
    return false;
  }
  bool const isWritersSide = isOnSideOf(end, writers_.of(name));
  bool const isRootsSide = isOnSideOf(end, writers_.rootOf(name));
  if (isWritersSide == isRootsSide) return isWritersSide;
  Node const& rootsSide = isRootsSide ? end.node : end.peer.node;
  return isRootsSide == (rootsSide.dir()->entity(name) != nullptr);
}

void Link::open(End& end, std::size_t leastCapacity, bool readOnly, bool peerReadOnly) {
  Connection::Options options{.readOnly = readOnly, .peerReadOnly = peerReadOnly};
  options.outputCapacity = std::max(leastCapacity, script_.anySize(13));
  options.writerDecides = script_.oneIn(2);
  options.forcedDeferral = script_.oneIn(3);
  note(end, "connect: capacity", options.outputCapacity, "writerDecides", options.writerDecides,
       "forcedDeferral", options.forcedDeferral, "read-only", readOnly);
  end.connection = std::make_unique<Connection>(end.node.dir(), options);
  end.readOnly = readOnly;
  end.restOfRecord = 0;
}

void Link::connect(std::size_t leastCapacity) {
  if (isConnected()) return;
  bool const farIsReadOnly = !writers_.roam() && script_.oneIn(4);
  open(near_, leastCapacity, false, farIsReadOnly);
  open(far_, leastCapacity, farIsReadOnly, false);
  if (script_.oneIn(3)) return;
  for (End* const end : {&near_, &far_}) {
    for (auto const& card : entitiesIn<Card>(*end->node.dir())) attach(*end, card);
  }
}

void Link::remake() {
  breakOff();
  connect(Connection::Options().outputCapacity);
  // Connection.h: "After a break, the end that attached a card attaches it again, on the new
  // connection, and the peer does not attach its replica back". So each end attaches again, at
  // once, what it had attached.
  for (End* const end : {&near_, &far_}) {
    // Connection.h: `attach` throws "`ReadOnlyException` at a read-only end".
    if (end->readOnly) continue;
    for (auto const& card : entitiesIn<Card>(*end->node.dir())) {
      auto const attacher = attacher_.find(card->name().str());
      if (attacher != attacher_.end() && attacher->second == end) attach(*end, card, true);
    }
  }
  flush(near_);
  flush(far_);
}

void Link::breakOff() {
  if (!isConnected()) return;
  if (script_.oneIn(4)) {
    End& end = anyWritingEnd();
    note(end, "break, which the receiver does not notice");
    auto unaware = std::move(end.peer.connection);
    close();
    lingering_ = std::move(unaware);
    return;
  }
  note(near_, "break");
  close();
  if (!writers_.roam() && script_.oneIn(4)) {
    note(near_, "the receiver forgets all");
    removeLeftovers();
  }
}

void Link::reconnect() {
  breakOff();
  connect(Connection::Options().outputCapacity);
  flush(near_);
  flush(far_);
}

void Link::close() {
  for (End* const end : {&near_, &far_}) {
    end->attached.clear();
    end->connection.reset();
  }
  lingering_.reset();
  near_.node.look();
  far_.node.look();
}

// False if it is not for this end to attach, or if either end has done so. Unless `alongsidePeer`:
// then each end may attach the card, before it has heard of the peer's attachment.
bool Link::attach(End& end, Entity const& entity, bool alongsidePeer) {
  std::string const name = entity->name().str();
  auto const namesake = end.attached.find(name);
  bool const hasAttached = namesake != end.attached.end() && namesake->second == entity;
  if (hasAttached) return false;
  if (!alongsidePeer && (end.peer.attached.contains(name) || !feeds(end, entity))) return false;
  if (namesake != end.attached.end()) detach(end, namesake->second);
  note(end, "attach", name);
  // What the writer has of a card is all there is, even if the peer has more of it. A relay's copy
  // that is not whole yet is another matter: its first sync towards the peer ends only with its
  // own.
  bool const isWriter = !end.node.upstreamOf(name);
  if (isWriter && !end.node.isComplete(*entity) && end.peer.node.dir()->entity(name)) {
    end.node.forfeit(entity->name());
  }
  end.connection->attach(entity);
  end.attached[name] = entity;
  attacher_[name] = &end;
  end.peer.node.fedByIs(name, &end.node);
  return true;
}

void Link::detach(End& end, Entity entity) {
  note(end, "detach", entity->name().view());
  end.connection->detach(entity);
  end.attached.erase(entity->name().str());
  attacher_.erase(entity->name().str());  // Once the peer has let go, either end may attach it.
  end.peer.node.fedByIs(entity->name().str(), nullptr);
  // Connection.h: "A relay whose copy is detached by its own peer, or removed by its program,
  // before it is whole passes on what it has". A copy that the peer does not have whole yet, or
  // that what is still on its way may replace, may lack anything downstream.
  if (auto const entry = end.peer.node.dir()->entry(entity->name());
      !entry || !entry->synchronised() || !end.connection->idle()) {
    end.peer.node.forfeit(entity->name());
  }
}

Link::Entity Link::anyAttached(End const& end) {
  if (end.attached.empty()) return nullptr;
  return std::next(end.attached.begin(), script_.below(end.attached.size()))->second;
}

void Link::attachAny() {
  End& end = anyWritingEnd();
  auto const entities = entitiesIn(*end.node.dir());
  if (!isConnected() || entities.empty()) return;
  attach(end, script_.pick(entities));
}

void Link::passOn(Node const& node, Kel::Ptr<Kel::Entity> const& entity) {
  for (End* const end : {&near_, &far_}) {
    if (&end->node == &node && end->connection) attach(*end, entity);
  }
}

void Link::detachAny() {
  if (Entity const entity = anyAttached(near_)) detach(near_, entity);
}

void Link::reannounceAny() {
  End& end = anyWritingEnd();
  Entity const entity = anyAttached(end);
  if (!entity || !isOnSideOf(end, writers_.of(entity->name().str()))) return;
  auto const adapter = entity->kelNboAttrLogSa(end.connection->out());
  if (script_.oneIn(4)) {
    note(end, "announce", entity->name().view(), "again");
    adapter->doSerializeOrphan();
  } else if (script_.oneIn(2)) {
    Kel::AttributeId const start = script_.oneOf({0, 259, 389, 406});
    note(end, "write what waits of", entity->name().view(), "from", start, "without a flush");
    adapter->handleAttrFlowOut(start);
  } else {
    note(end, "announce the children of", entity->name().view(), "again");
    adapter->kelInstantiateSerialize();
  }
}

void Link::flush(End& end) {
  if (!end.connection) return;
  end.connection->flush();
  note(end, "flush:", end.connection->output().size(), "bytes wait");
}

void Link::stallIs(bool stalled) {
  if (stalled != std::exchange(stalled_, stalled)) note(near_, stalled ? "stall" : "stall ends");
}

void Link::carry() {
  if (!isConnected() || stalled_) return;
  End& from = anyWritingEnd();
  carry(from, script_.oneIn(2) ? Testing::kAllBytes : script_.anySize(10));
}

void Link::carry(End& from, std::size_t count) {
  count = std::min(count, from.connection->output().size());
  if (count > 0) note(from, "carry", count, "bytes");
  while (count > 0) {
    Testing::Bytes const piece = Testing::take(*from.connection, nextPiece(from, count));
    count -= piece.size();
    if (!receive(from.peer, piece)) return;
    from.peer.node.look();
    from.peer.node.holdReferences();
  }
}

// A directory has no reactors. So that no card comes, goes or turns synchronised unseen, a piece
// also ends behind each record that can bring that about. So that no reference comes and goes
// unheld, it may have to end behind every record.
std::size_t Link::nextPiece(End& from, std::size_t limit) {
  using namespace Kel::NboAttrLog;
  std::size_t size = 0;
  do {
    if (from.restOfRecord == 0) {
      std::byte const* const record = &from.connection->output()[size];
      auto const id = loadNumber<std::uint32_t>(record + kLengthSize + sizeof(Kel::EntityId));
      from.restOfRecord = kLengthSize + loadNumber<std::uint32_t>(record);
      from.recordEndsPiece =
          id == kOrphanRecord || id == kSyncModeRecord || writers_.holdReferences();
    }
    std::size_t const part = std::min(from.restOfRecord, limit - size);
    from.restOfRecord -= part;
    size += part;
  } while (size < limit && !from.recordEndsPiece);
  return size;
}

// False if the piece named an entity that has died at this end. The link is then broken off, and
// the next connection has to put that right.
bool Link::receive(End& end, Testing::Bytes const& piece) {
  bool const mayLoseReferences = writers_.roam() && !writers_.holdReferences();
  try {
    // A callback's exception comes once its record is done, and the records behind it wait.
    for (Testing::Bytes bytes = piece;; bytes.clear()) {
      try {
        end.connection->receive(bytes);
        return true;
      } catch (Meddlers::Tantrum const&) {
        note(end.peer, "the receiver hears a callback's exception");
      }
    }
  } catch (Kel::AttrLogReferenceException const&) {
    if (!mayLoseReferences) throw;
  } catch (Kel::AttrLogException const& error) {
    // A member that stands for nothing is refused instead.
    if (!mayLoseReferences || !std::string_view(error.what()).ends_with("unknown here")) throw;
  }
  note(end.peer, "names an entity that is gone");
  for (auto const& card : entitiesIn<Card>(*end.node.dir())) {
    writers_.of(card->name().str()).forfeit(card->name());
  }
  breakOff();
  return false;
}

// A connection cannot tell of what was detached while it was broken. What the far end attached
// itself is no leftover.
bool Link::removeLeftovers() {
  Node& node = far_.node;
  bool removed = false;
  for (Entity const& entity : entitiesIn(*node.dir())) {
    auto const attached = far_.attached.find(entity->name().str());
    if (node.dir()->entry(entity->name())->state() != Kel::Dir::Entry::State::Local ||
        (attached != far_.attached.end() && attached->second == entity)) {
      continue;
    }
    script_.note(node.name(), "removes", entity->name().view());
    // Connection.h: "A relay whose copy is detached by its own peer, or removed by its program,
    // before it is whole passes on what it has".
    if (!node.isComplete(*entity)) node.forfeit(entity->name());
    node.dir()->entryDel(entity->name());
    removed = true;
  }
  return removed;
}

bool Link::settle(End& end) {
  bool busy = !isConnected();
  connect();
  for (auto const& [name, entity] : std::map(end.attached)) {
    if (entity->parent() != end.node.dir()) detach(end, entity);
  }
  for (Entity const& entity : entitiesIn(*end.node.dir())) busy |= attach(end, entity);
  if (end.connection->idle()) return busy;
  flush(end);
  carry(end, Testing::kAllBytes);
  return true;
}

bool Link::settle() {
  bool busy = std::exchange(lingering_, nullptr) != nullptr;
  busy |= settle(near_);
  if (writers_.roam()) return settle(far_) || busy;
  return busy || removeLeftovers();
}

// A far end that has attached cards itself sends their first syncs.
void Link::checkNoEcho() {
  if (writers_.roam() || !isConnected() || !far_.attached.empty() || far_.connection->idle()) {
    return;
  }
  script_.fail(far_.node.name() + std::string(": echoed a change"));
}

}  // namespace Simulation
