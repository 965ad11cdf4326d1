#include <simulation/Link.h>

namespace Simulation {

using Testing::Connection;

Connection::Options Link::anyOptions() {
  Connection::Options options;
  options.outputCapacity = script_.anySize(13);
  options.writerDecides = script_.oneIn(2);
  options.forcedDeferral = script_.oneIn(3);
  return options;
}

void Link::connect() {
  if (sender_) return;
  Connection::Options sending = anyOptions();
  Connection::Options receiving = anyOptions();
  sending.peerReadOnly = receiving.readOnly = script_.oneIn(4);
  note("connect: capacity", sending.outputCapacity, "writerDecides", sending.writerDecides,
       "forcedDeferral", sending.forcedDeferral, "read-only", receiving.readOnly);
  sender_ = std::make_unique<Connection>(from_.dir(), sending);
  receiver_ = std::make_unique<Connection>(to_.dir(), receiving);
  restOfRecord_ = 0;
  if (script_.oneIn(3)) return;
  for (auto const& card : entitiesIn<Card>(*from_.dir())) {
    if (from_.isComplete(*card)) attach(card);
  }
}

void Link::breakOff() {
  if (!sender_) return;
  if (script_.oneIn(4)) {
    note("break, which the receiver does not notice");
    auto unaware = std::move(receiver_);
    close();
    lingering_ = std::move(unaware);
    return;
  }
  note("break");
  close();
  if (script_.oneIn(4)) {
    note("the receiver forgets all");
    removeLeftovers();
  }
}

void Link::close() {
  attached_.clear();
  sender_.reset();
  receiver_.reset();
  lingering_.reset();
  to_.look();
}

bool Link::attach(Entity const& entity) {
  auto const namesake = attached_.find(entity->name().str());
  if (namesake != attached_.end()) {
    if (namesake->second == entity) return false;
    detach(namesake->second);
  }
  note("attach", entity->name().view());
  if (!from_.isComplete(*entity)) from_.forfeit(entity->name());
  sender_->attach(entity);
  attached_[entity->name().str()] = entity;
  return true;
}

void Link::detach(Entity entity) {
  note("detach", entity->name().view());
  sender_->detach(entity);
  attached_.erase(entity->name().str());
}

Link::Entity Link::anyAttached() {
  if (attached_.empty()) return nullptr;
  return std::next(attached_.begin(), script_.below(attached_.size()))->second;
}

void Link::attachAny() {
  auto const entities = entitiesIn(*from_.dir());
  if (!sender_ || entities.empty()) return;
  Entity const& entity = script_.pick(entities);
  // Most of the time a relay waits until it has the card itself.
  if (from_.isComplete(*entity) || script_.oneIn(4)) attach(entity);
}

void Link::detachAny() {
  if (Entity const entity = anyAttached()) detach(entity);
}

void Link::reannounceAny() {
  Entity const entity = anyAttached();
  if (!entity) return;
  auto const adapter = entity->kelNboAttrLogSa(sender_->out());
  if (script_.oneIn(4)) {
    note("announce", entity->name().view(), "again");
    adapter->doSerializeOrphan();
  } else {
    note("announce the children of", entity->name().view(), "again");
    adapter->kelInstantiateSerialize();
  }
}

void Link::flush() {
  if (!sender_) return;
  sender_->flush();
  note("flush:", sender_->output().size(), "bytes wait");
}

void Link::stallIs(bool stalled) {
  if (stalled != std::exchange(stalled_, stalled)) note(stalled ? "stall" : "stall ends");
}

void Link::carry() {
  if (sender_ && !stalled_) carry(script_.oneIn(2) ? Testing::kAllBytes : script_.anySize(10));
}

void Link::carry(std::size_t count) {
  count = std::min(count, sender_->output().size());
  if (count > 0) note("carry", count, "bytes");
  while (count > 0) {
    Testing::Bytes const piece = Testing::take(*sender_, nextPiece(count));
    count -= piece.size();
    receiver_->receive(piece);
    to_.look();
  }
}

// A directory has no reactors. So that no card comes, goes or turns synchronised unseen, a piece
// also ends behind each record that can bring that about.
std::size_t Link::nextPiece(std::size_t limit) {
  using namespace Kel::NboAttrLog;
  std::size_t size = 0;
  do {
    if (restOfRecord_ == 0) {
      std::byte const* const record = &sender_->output()[size];
      auto const id = loadNumber<std::uint32_t>(record + kLengthSize + sizeof(Kel::EntityId));
      restOfRecord_ = kLengthSize + loadNumber<std::uint32_t>(record);
      recordChangesDirectory_ = id == kOrphanRecord || id == kSyncModeRecord;
    }
    std::size_t const part = std::min(restOfRecord_, limit - size);
    restOfRecord_ -= part;
    size += part;
  } while (size < limit && !recordChangesDirectory_);
  return size;
}

// A connection cannot tell of what was detached while it was broken.
bool Link::removeLeftovers() {
  bool removed = false;
  for (Entity const& entity : entitiesIn(*to_.dir())) {
    if (to_.dir()->entry(entity->name())->state() != Kel::Dir::Entry::State::Local) continue;
    script_.note(to_.name(), "removes", entity->name().view());
    to_.dir()->entryDel(entity->name());
    removed = true;
  }
  return removed;
}

bool Link::settle() {
  bool busy = !sender_ || lingering_;
  lingering_.reset();
  connect();
  for (auto const& [name, entity] : std::map(attached_)) {
    if (entity->parent() != from_.dir()) detach(entity);
  }
  for (Entity const& entity : entitiesIn(*from_.dir())) {
    if (from_.isComplete(*entity)) busy |= attach(entity);
  }
  if (sender_->idle()) return removeLeftovers() || busy;
  flush();
  carry(Testing::kAllBytes);
  return true;
}

void Link::checkNoEcho() {
  if (receiver_ && !receiver_->idle()) script_.fail(to_.name() + std::string(": echoed a change"));
}

}  // namespace Simulation
