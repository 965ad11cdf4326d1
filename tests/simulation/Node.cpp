#include <simulation/Node.h>

#include <support/Difference.h>

#include <map>
#include <optional>
#include <utility>

namespace Simulation {

/// The first of a card's reactors, so that it sees a member gone before another can put it back.
class Node::Watcher final : public MemberReactor {
 public:
  Watcher(Node& node, Kel::Ptr<Card> const& card) : node_(node) {
    isWeakReferenceIs(true);
    notifierIs(card);
    isRegisteredNotifieeIs(true);
  }

  bool hasBeenSynchronised() const { return hasBeenSynchronised_; }

  void look(Kel::Dir::Entry const& entry) {
    if (remaking_) node_.fail(remaking_->path() + " was deleted, and not made anew");
    if (entry.synchronised() && !synchronised_) node_.checkHasAllItShould(*card());
    synchronised_ = entry.synchronised();
    hasBeenSynchronised_ |= synchronised_;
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
    if (!wasPresent || (present && !isDomain)) return;

    if (!node_.isSource() && !node_.upstream_->mayLack(member)) {
      if (isFpgaPin && gpioPins_[member] && !remaking_) {
        remaking_ = member;
      } else {
        node_.fail(member.path() + " was deleted, though the source held it all along");
      }
    }
    node_.lost_.insert(member);
  }

  void onNewFpgaPin(Member const& member, Inventory::FpgaPin& pin) {
    node_.seen_.emplace_back(&pin);
    void const* const before = std::exchange(gpioPins_[member], pin.gpioPin().get());
    if (remaking_ && remaking_->key == member.key) {
      if (before == pin.gpioPin().get()) node_.fail(member.path() + " was made anew for no reason");
      remaking_.reset();
    }
  }

  Node& node_;
  std::set<Member> present_;
  std::map<Member, void const*> gpioPins_;  // Holding them would change when they are released.
  std::optional<Member> remaking_;  // An FPGA pin that must come back at once, on a new `gpioPin`.
  bool synchronised_ = false;
  bool hasBeenSynchronised_ = false;
};

Node::Node(Script& script, char const* name, Node const* upstream)
    : script_(script), name_(name), upstream_(upstream), dir_(Kel::makePtr<Kel::Dir>(name)) {}

Node::~Node() {
  for (auto const& entity : seen_) {
    if (entity.get()) entity.get()->isNondestructingIs(false);
  }
}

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
    }
    watcherOf(*card)->look(*dir_->entry(card->name()));
  }
}

bool Node::isComplete(Kel::Entity const& entity) const {
  Watcher const* const watcher = watcherOf(entity);
  return isSource() || !watcher || watcher->hasBeenSynchronised();
}

bool Node::mayLack(Member const& member) const {
  return lost_.contains(member) || forfeited_.contains(member.card) ||
         (upstream_ && upstream_->mayLack(member));
}

void Node::checkHasAllItShould(Card const& card) {
  script_.note(name_, "has", card.name().view(), "synchronised");
  std::set<Member> const members = membersOf(card);
  for (Member const& member : source().heldWhenIdle_) {
    if (member.card != card.name().view() || members.contains(member)) continue;
    if (!upstream_->mayLack(member)) fail("turned synchronised without " + member.path());
  }
}

void Node::checkEqualsSource() {
  Kel::Dir const& originals = *source().dir_;
  for (auto const& entity : entitiesIn(*dir_)) {
    if (!originals.entry(entity->name())) fail("still has " + entity->name().str());
  }
  for (auto const& original : entitiesIn(originals)) {
    std::string const name = original->name().str();
    auto const entry = dir_->entry(original->name());
    if (!entry || !entry->synchronised() || entry->ptr()->fwkType() != original->fwkType()) {
      fail("has no synchronised " + name);
    } else if (auto const card = Kel::dynamicPtrCast<Card>(original)) {
      std::string const lines = Testing::difference(*card, static_cast<Card&>(*entry->ptr()));
      if (!lines.empty()) fail(name + " differs from its source (<):\n" + lines);
    }
  }
}

void Node::onIdle() {
  lost_.clear();
  forfeited_.clear();
  if (!isSource()) return checkEqualsSource();
  heldWhenIdle_.clear();
  for (auto const& card : entitiesIn<Card>(*dir_)) heldWhenIdle_.merge(membersOf(*card));
}

}  // namespace Simulation
