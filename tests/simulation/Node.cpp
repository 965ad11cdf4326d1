#include <simulation/Node.h>

#include <support/Difference.h>

#include <map>
#include <optional>
#include <utility>

namespace Simulation {

/// The first of a card's reactors, so that it sees a member gone before another can put it back.
class Node::Watcher final : public MemberReactor {
 public:
  Watcher(Node& node, Kel::Ptr<Card> const& card)
      : node_(node),
        isComplete_(node.dir()->entry(card->name())->state() == Kel::Dir::Entry::State::Local) {
    isWeakReferenceIs(true);
    notifierIs(card);
    isRegisteredNotifieeIs(true);
  }

  bool isComplete() const { return isComplete_; }
  void isCompleteIs() { isComplete_ = true; }

  void look(Kel::Dir::Entry const& entry) {
    if (remaking_) node_.fail(remaking_->path() + " was deleted, and not made anew");
    if (entry.synchronised() && !synchronised_) node_.checkHasAllItShould(*card());
    synchronised_ = entry.synchronised();
    isComplete_ |= synchronised_;
  }

 private:
  void onMember(std::string_view container, Kel::Name const& key, bool present) override {
    if (card()->isDying()) return;
    Member const member{card()->name().str(), container, key.str()};
    bool const wasPresent = present ? !present_.insert(member).second : present_.erase(member) != 0;
    bool const isFpgaPin = container == "fpgaCrcCriticalPin";
    bool const isDomain = member.key.empty();  // It is only announced again if it was replaced.

    if (isFpgaPin && present && !wasPresent) {
      onNewFpgaPin(member, *slaveCard()->fpgaCrcCriticalPin(key));
    }
    bool const isWriter = !node_.upstreamOf(member.card);
    // A notify of a key that the writer lacks says so to the peers, as a deletion would. If a
    // record was making that pin anew, the writer's word is the newer.
    if (!present && !wasPresent && isWriter && node_.writing_) {
      node_.lost_.insert(member);
      if (remaking_ && !(*remaking_ < member) && !(member < *remaking_)) remaking_.reset();
    }
    if (isDomain && present && remaking_ && remaking_->container == member.container) {
      remaking_.reset();
    }
    if (!wasPresent || (present && !isDomain)) return;

    // No directory travels, so a domain that an earlier writer made with one is replaced.
    bool const mayBeReplaced = isDomain && present && node_.writers_.roam();
    bool const mayLose = isWriter ? node_.writing_ || node_.forfeited_.contains(member.card)
                                  : node_.upstreamMayLack(member);
    if (!mayLose && !mayBeReplaced) {
      // The writer's namesake takes its place at once, under its own id.
      if ((isFpgaPin || isDomain) && !remaking_) {
        remaking_ = member;
      } else if (isWriter) {
        node_.fail(member.path() + " was deleted at its writer by a record");
      } else {
        node_.fail(member.path() + " was deleted, though its writer held it all along");
      }
    }
    node_.lost_.insert(member);
  }

  void onNewFpgaPin(Member const& member, Inventory::FpgaPin& pin) {
    node_.seen_.emplace_back(&pin);
    MadeOf const madeOf{pin.gpioPin().get(), pin.fpgaName().str()};
    MadeOf const before = std::exchange(madeOf_[member], madeOf);
    if (remaking_ && remaking_->key == member.key) {
      // The writer itself may make it again as it was, in answer to the deletion.
      if (before == madeOf && !node_.writing_) {
        node_.fail(member.path() + " was made anew for no reason");
      }
      remaking_.reset();
    }
  }

  // Holding the `gpioPin` would change when it is released.
  using MadeOf = std::pair<void const*, std::string>;

  Node& node_;
  std::set<Member> present_;
  std::map<Member, MadeOf> madeOf_;
  // An FPGA pin or a domain that must come back at once: a pin on a new `gpioPin`, or either as the
  // writer made it under a name that a first sync was still to bring.
  std::optional<Member> remaking_;
  bool synchronised_ = false;
  bool isComplete_;  // Made here, synchronised, or like all others when the connections were idle.
};

Node::Node(Script& script, Writers const& writers, char const* name, Node const* towardsSource)
    : script_(script),
      writers_(writers),
      name_(name),
      towardsSource_(towardsSource),
      dir_(Kel::makePtr<Kel::Dir>(name)) {}

Node::~Node() {
  for (auto const& entity : seen_) {
    if (entity.get()) entity.get()->isNondestructingIs(false);
  }
}

Node const* Node::towards(Node const& node) const {
  if (&node == this) return nullptr;
  Node const* step = &node;
  while (step && step->towardsSource_ != this) step = step->towardsSource_;
  return step ? step : towardsSource_;
}

Node const* Node::upstreamOf(std::string const& name) const { return towards(writers_.of(name)); }

Node::Watcher* Node::watcherOf(Kel::Entity const& entity) const {
  for (auto const& watcher : watchers_) {
    if (watcher->rawNotifier() == &entity) return watcher.get();
  }
  return nullptr;
}

void Node::look() {
  for (auto const& card : entitiesIn<Card>(*dir_)) {
    if (!watcherOf(*card)) {
      watchers_.push_back(Kel::makePtr<Watcher>(*this, card));
      seen_.emplace_back(card.get());
      bool const hasArrived = !watchers_.back()->isComplete();
      if (hasArrived && !upstreamOf(card->name().str()) && onArrival_) onArrival_(card);
    }
    watcherOf(*card)->look(*dir_->entry(card->name()));
  }
}

void Node::hold(Kel::Ptr<Kel::Entity> const& entity) {
  if (writers_.holdReferences()) held_.emplace(entity.get(), entity);
}

void Node::holdReferences() {
  if (!writers_.holdReferences()) return;
  for (auto const& entity : referencedFrom(*dir_)) hold(entity);
}

bool Node::isComplete(Kel::Entity const& entity) const {
  Watcher const* const watcher = watcherOf(entity);
  return !watcher || watcher->isComplete();
}

bool Node::mayLack(Member const& member) const {
  return lost_.contains(member) || forfeited_.contains(member.card) || upstreamMayLack(member);
}

bool Node::upstreamMayLack(Member const& member) const {
  Node const* const upstream = upstreamOf(member.card);
  return upstream && upstream->mayLack(member);
}

void Node::checkHasAllItShould(Card const& card) {
  script_.note(name_, "has", card.name().view(), "synchronised");
  std::set<Member> const members = membersOf(card);
  Node const& writer = writers_.of(card.name().str());
  for (Member const& member : writer.heldWhenIdle_) {
    if (member.card != card.name().view() || members.contains(member)) continue;
    if (!(&writer == this ? mayLack(member) : upstreamMayLack(member))) {
      fail("turned synchronised without " + member.path());
    }
  }
}

// Which end has attached a card whose writer roams depends on where that was at the last break.
void Node::checkEqualsSource() {
  bool const mayBeLocal = writers_.roam() || !towardsSource_;
  Kel::Dir const& originals = *writers_.source().dir_;
  for (auto const& entity : entitiesIn(*dir_)) {
    if (!originals.entry(entity->name())) fail("still has " + entity->name().str());
  }
  for (auto const& original : entitiesIn(originals)) {
    std::string const name = original->name().str();
    auto const entry = dir_->entry(original->name());
    if (!entry || !(entry->synchronised() || mayBeLocal) ||
        entry->ptr()->fwkType() != original->fwkType()) {
      fail("has no synchronised " + name);
    } else if (auto const card = Kel::dynamicPtrCast<Card>(original)) {
      std::string const lines = Testing::difference(*card, static_cast<Card&>(*entry->ptr()));
      if (!lines.empty()) fail(name + " differs from its source (<):\n" + lines);
    }
  }
}

void Node::startAfresh() {
  lost_.clear();
  forfeited_.clear();
  heldWhenIdle_.clear();
  for (auto const& card : entitiesIn<Card>(*dir_)) heldWhenIdle_.merge(membersOf(*card));
  // The connections are idle, so every copy is whole, even a writer's whose first sync was cut.
  for (auto const& watcher : watchers_) watcher->isCompleteIs();
}

}  // namespace Simulation
