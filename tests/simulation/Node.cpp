#include <simulation/Node.h>

#include <support/Difference.h>

#include <algorithm>
#include <iterator>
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
  struct Domain {
    std::string name;
    void const* dir;  // Only compared.
  };

  void onMember(std::string_view container, Kel::Name const& key, bool present) override {
    if (card()->isDying()) return;
    Member const member{card()->name().str(), container, key.str()};
    bool const wasPresent = present ? !present_.insert(member).second : present_.erase(member) != 0;
    bool const isFpgaPin = container == "fpgaCrcCriticalPin";
    bool const isDomain = member.key.empty();  // It is only announced again if it was replaced.
    std::optional<Domain> const domainBefore = isDomain ? noteDomain(container) : std::nullopt;

    if (isFpgaPin && present && !wasPresent) {
      onNewFpgaPin(member, *slaveCard()->fpgaCrcCriticalPin(key));
    }
    bool const isWriter = !node_.upstreamOf(member.card);
    if (isWriter && node_.writing_) {
      node_.writtenMembers_.insert(member);
      // A notify of a member that is there changes none of its own attributes.
      if (!isDomain && (present != wasPresent || !present)) node_.touched_.insert(member);
    }
    // A notify of a key that the writer lacks says so to the peers, as a deletion would. If a
    // record was making that pin anew, the writer's word is the newer.
    if (!present && !wasPresent && isWriter && node_.writing_) {
      node_.lost_.insert(member);
      if (remaking_ && !(*remaking_ < member) && !(member < *remaking_)) remaking_.reset();
    }
    if (isDomain && present && remaking_ && remaking_->container == member.container) {
      if (domains_[container].name != remadeDomain_) {
        node_.fail(member.path() + " was deleted, and made anew as " + domains_[container].name);
      }
      remaking_.reset();
    }
    if (!wasPresent || (present && !isDomain)) return;

    bool const mayLose = isWriter ? node_.writing_ || node_.forfeited_.contains(member.card)
                                  : node_.upstreamMayLack(member);
    if (!mayLose) checkLoss(member, isWriter, domainBefore);
    node_.lost_.insert(member);
  }

  // Of a member that this node should have kept, and which a record has deleted or replaced.
  void checkLoss(Member const& member, bool isWriter, std::optional<Domain> const& domainBefore) {
    bool const isDomain = member.key.empty();
    bool const writerHasMadeIt = node_.writers_.of(member.card).writtenMembers_.contains(member);
    auto const now = domains_.find(member.container);
    if (isDomain && now != domains_.end()) {
      // The writer's domain may reach a node before the one that it replaced there. And no
      // directory travels, so a domain that an earlier writer made with one is replaced by its
      // namesake without one.
      bool const isNamesake = domainBefore && domainBefore->name == now->second.name;
      if (!(writerHasMadeIt && !isWriter) &&
          !(isNamesake && domainBefore->dir != now->second.dir)) {
        std::string const before = domainBefore ? domainBefore->name : "none";
        node_.fail(member.path() + " was replaced by " + now->second.name +
                   (isWriter ? " at its writer by a record, over " : ", though its writer held ") +
                   before + (isWriter ? "" : " all along"));
      } else if (domainBefore) {
        node_.replaced_.insert(member.path() + domainBefore->name);
      }
    } else if (member.container == "fpgaCrcCriticalPin" && !remaking_) {
      // The writer's namesake takes its place at once, under its own id.
      remaking_ = member;
    } else if (isDomain && !remaking_ && domainBefore &&
               (writerHasMadeIt || node_.hasBeenReplaced(member.path() + domainBefore->name))) {
      // The writer made it under a name that a first sync was still to bring, or a node on the way
      // replaced it as above: its namesake takes its place at once, under the new id.
      remaking_ = member;
      remadeDomain_ = domainBefore->name;
    } else if (isWriter) {
      node_.fail(member.path() + " was deleted at its writer by a record");
    } else {
      node_.fail(member.path() + " was deleted, though its writer held it all along");
    }
  }

  // A domain as its callback leaves it: what it was before comes back.
  std::optional<Domain> noteDomain(std::string_view container) {
    std::optional<Domain> before;
    if (auto const old = domains_.find(container); old != domains_.end()) {
      before = old->second;
      domains_.erase(old);
    }
    SlaveCard const& slave = *slaveCard();
    Inventory::PowerDomain const* domain = slave.mainPowerDomain().get();
    if (container == "standbyDomain") domain = slave.standbyDomain().get();
    if (container == "daughterDomain") domain = slave.daughterDomain().get();
    if (domain) domains_[container] = {domain->name().str(), domain->parentDir()};
    return before;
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
  std::map<std::string_view, Domain> domains_;
  // An FPGA pin or a domain that must come back at once: a pin on a new `gpioPin`, or either as the
  // writer made it under a name that a first sync was still to bring.
  std::optional<Member> remaking_;
  std::string remadeDomain_;  // The name under which that domain must come back.
  bool synchronised_ = false;
  bool isComplete_;  // Made here, synchronised, or like all others when the connections were idle.
};

Node::Writing::Writing(Node& node, Card const& card)
    : node_(node),
      card_(card),
      before_(Testing::factsOf(card)),
      wasWriting_(std::exchange(node.writing_, true)) {}

// A reactor's writing nests in another's, and may undo part of it: so what holds is taken from the
// card once the outermost is done.
Node::Writing::~Writing() {
  auto& [card, changed] = node_.underWay_[card_.name().str()];
  card = &card_;
  Testing::Facts const after = Testing::factsOf(card_);
  std::set_symmetric_difference(before_.begin(), before_.end(), after.begin(), after.end(),
                                std::inserter(changed, changed.end()));
  node_.writing_ = wasWriting_;
  if (wasWriting_) return;
  std::set<Member> const touched = std::exchange(node_.touched_, {});
  for (auto& [name, underWay] : std::exchange(node_.underWay_, {})) {
    Testing::Facts const now = Testing::factsOf(*underWay.first);
    Testing::Facts& changed = underWay.second;
    // A record that makes a member anew deletes it first, and a reactor that answers sees only
    // what is left: a member that the writer added or took away, or notified in its absence,
    // stands for all of its lines.
    for (Member const& member : touched) {
      if (member.card != name) continue;
      std::string const prefix = std::string(member.container) + " '" + member.key + "'";
      auto const addLine = [&](std::string const& line) {
        if (line.starts_with(prefix)) changed.insert(line);
      };
      for (std::string const& line : node_.factsWhenIdle_[name]) addLine(line);
      for (auto const& written : node_.written_[name]) addLine(written.first);
      for (std::string const& line : now) addLine(line);
    }
    for (std::string const& fact : changed) node_.written_[name][fact] = now.contains(fact);
  }
}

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
      if (hasArrived && onAppearance_) onAppearance_(card);
    }
    watcherOf(*card)->look(*dir_->entry(card->name()));
    if (!upstreamOf(card->name().str())) checkKeepsWhatItWrote(*card);
  }
}

// Nobody else writes, so no record may change what this writer has changed since the connections
// were idle.
void Node::checkKeepsWhatItWrote(Card const& card) {
  std::string const name = card.name().str();
  auto const written = written_.find(name);
  if (written == written_.end() || mayLackAnyOf(name)) return;
  Testing::Facts const facts = Testing::factsOf(card);
  for (auto const& [fact, holds] : written->second) {
    if (facts.contains(fact) == holds) continue;
    fail(name + " " + fact +
         (holds ? ", which it wrote, was undone" : ", which it took away, came back") +
         " at its writer by a record");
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

bool Node::hasBeenReplaced(std::string const& domain) const {
  return std::ranges::any_of(writers_.nodes(),
                             [&](Node const* node) { return node->replaced_.contains(domain); });
}

bool Node::mayLackAnyOf(std::string const& card) const {
  Node const* const upstream = upstreamOf(card);
  return forfeited_.contains(card) || (upstream && upstream->mayLackAnyOf(card));
}

bool Node::hasWritten(std::string const& card, std::string const& fact) const {
  auto const written = written_.find(card);
  return written != written_.end() && written->second.contains(fact);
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
  // A copy that is whole holds at least what nobody has changed since the connections were idle:
  // the children's own attributes as well as the card's.
  auto const whenIdle = writer.factsWhenIdle_.find(card.name().str());
  if (whenIdle == writer.factsWhenIdle_.end() || mayLackAnyOf(card.name().str())) return;
  Testing::Facts const facts = Testing::factsOf(card);
  for (std::string const& fact : whenIdle->second) {
    if (facts.contains(fact) || writer.hasWritten(card.name().str(), fact)) continue;
    fail("turned synchronised without " + card.name().str() + " " + fact);
  }
}

void Node::checkHoldsWhatWasWritten() {
  for (auto const& card : entitiesIn<Card>(*dir_)) {
    std::string const name = card->name().str();
    Node const& writer = writers_.of(name);
    auto const written = writer.written_.find(name);
    if (written == writer.written_.end() || mayLackAnyOf(name)) continue;
    Testing::Facts const facts = Testing::factsOf(*card);
    for (auto const& [fact, holds] : written->second) {
      if (facts.contains(fact) == holds) continue;
      fail(name + (holds ? " lacks " : " still has ") + fact + ", which its writer " +
           writer.name() + (holds ? " wrote" : " took away"));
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
  factsWhenIdle_.clear();
  written_.clear();
  writtenMembers_.clear();
  replaced_.clear();
  for (auto const& card : entitiesIn<Card>(*dir_)) {
    heldWhenIdle_.merge(membersOf(*card));
    factsWhenIdle_[card->name().str()] = Testing::factsOf(*card);
  }
  // The connections are idle, so every copy is whole, even a writer's whose first sync was cut.
  for (auto const& watcher : watchers_) watcher->isCompleteIs();
}

}  // namespace Simulation
