// What would be one process: a directory, and the checks on what happens to the cards in it.
//
// A replica lags behind by any amount, so "all along" means since the connections were last idle.
// Each node remembers which members it has lost since then. Only those may be lost downstream,
// which for each card is away from its writer. The writer itself loses only what it deletes, though
// it may hear a first sync of the card: what it wrote since then, a fact of the card or of its
// children, stays at the writer, and is what every node holds once the connections are idle.
#pragma once

#include <simulation/Members.h>
#include <simulation/Writers.h>
#include <support/Difference.h>

#include <functional>
#include <list>
#include <utility>

namespace Simulation {

class Node {
 public:
  /// `towardsSource` is the neighbour on that side, and null for the source itself.
  Node(Script& script, Writers const& writers, char const* name, Node const* towardsSource);
  /// Also lets the cards and FPGA pins die that were left nondestructing.
  ~Node();

  /// Meanwhile the node changes one of its cards itself, and what the card loses is its own
  /// doing. What the card holds once the outermost of these ends is what it must keep, there and
  /// at every other node, as far as this changed it.
  class Writing {
   public:
    Writing(Node& node, Card const& card);
    Writing(Writing const&) = delete;
    Writing& operator=(Writing const&) = delete;
    ~Writing();

   private:
    Node& node_;
    Card const& card_;
    Testing::Facts before_;
    bool wasWriting_;
  };

  char const* name() const { return name_; }
  Kel::Ptr<Kel::Dir> const& dir() const { return dir_; }
  /// The neighbour on the way to `node`. Null at `node` itself.
  Node const* towards(Node const& node) const;
  /// The neighbour from which the changes of that entity come. Null at its writer.
  Node const* upstreamOf(std::string const& name) const;
  /// Called with each card that reaches this node, its writer, from a peer.
  void onArrivalIs(std::function<void(Kel::Ptr<Card> const&)> onArrival) {
    onArrival_ = std::move(onArrival);
  }
  /// Called with each card that a peer begins to send to this node, at any node, as soon as it
  /// is in the directory.
  void onAppearanceIs(std::function<void(Kel::Ptr<Card> const&)> onAppearance) {
    onAppearance_ = std::move(onAppearance);
  }

  /// Begins to watch the cards that are new, and checks those that have turned synchronised. To be
  /// called after every change of the directory.
  void look();
  /// Each does nothing unless this history holds references.
  void hold(Kel::Ptr<Kel::Entity> const& entity);
  void holdReferences();
  /// Whether that entity of the directory was made here, has ever been sent here in full, or was
  /// here when the connections were last idle.
  bool isComplete(Kel::Entity const& entity) const;
  /// The node passes on another card under that name, which may lack anything.
  void forfeit(Kel::Name const& card) { forfeited_.insert(card.str()); }
  /// Whether the card reaches this node, its writer, through a relay: from a neighbour that has it
  /// from another. The writer leaves it alone then, since Connection.h: "an entity that may be
  /// changed while links break is changed at the end that attached it, or at that end's peer, and
  /// not at an end that has it through a relay", and "While an end's first sync through a relay is
  /// under way, it makes no FPGA pin under a name that the sync may still bring".
  bool hasThroughARelay(std::string const& card) const {
    Node const* const feeder = fedBy(card);
    return feeder && feeder->fedBy(card);
  }
  /// The neighbour that attached the card towards this node, or null.
  Node const* fedBy(std::string const& card) const {
    auto const found = fedBy_.find(card);
    return found == fedBy_.end() ? nullptr : found->second;
  }
  void fedByIs(std::string const& card, Node const* feeder) {
    if (feeder) {
      fedBy_[card] = feeder;
    } else {
      fedBy_.erase(card);
    }
  }

  /// For when the connections are idle.
  void checkEqualsSource();
  /// Whether each card holds what its writer wrote since the connections were last idle.
  void checkHoldsWhatWasWritten();
  void startAfresh();

 private:
  class Watcher;

  Watcher* watcherOf(Kel::Entity const& entity) const;
  bool mayLack(Member const& member) const;
  void checkHasAllItShould(Card const& card);
  void checkKeepsWhatItWrote(Card const& card);
  bool upstreamMayLack(Member const& member) const;
  bool mayLackAnyOf(std::string const& card) const;
  /// Whether a node has rightly replaced that domain, given by its path and name, by a namesake
  /// since the connections were last idle.
  bool hasBeenReplaced(std::string const& domain) const;
  /// Whether this node, the writer of that card, has changed that fact of it since the connections
  /// were last idle.
  bool hasWritten(std::string const& card, std::string const& fact) const;
  void fail(std::string const& reason) { script_.fail(name_ + (": " + reason)); }

  Script& script_;
  Writers const& writers_;
  char const* name_;
  Node const* towardsSource_;
  Kel::Ptr<Kel::Dir> dir_;
  std::vector<Kel::Ptr<Watcher>> watchers_;
  std::list<Kel::WeakPtr<Kel::Entity>> seen_;  // Nothing else may lead to a nondestructing entity.
  std::map<Kel::Entity const*, Kel::Ptr<Kel::Entity>> held_;

  std::set<Member> heldWhenIdle_;
  std::set<Member> lost_;
  std::set<std::string> forfeited_;
  std::map<std::string, Node const*> fedBy_;
  // For each card that this node writes: its facts when the connections were last idle, and since
  // then, whether each fact that its writing changed holds.
  std::map<std::string, Testing::Facts> factsWhenIdle_;
  std::map<std::string, std::map<std::string, bool>> written_;
  std::set<Member> writtenMembers_;
  std::set<Member> touched_;        // What the writing under way added or took away, as said above.
  std::set<std::string> replaced_;  // The domains that this node rightly replaced, as above.
  // The facts that the writing under way has changed, by card.
  std::map<std::string, std::pair<Card const*, Testing::Facts>> underWay_;
  bool writing_ = false;
  std::function<void(Kel::Ptr<Card> const&)> onArrival_;
  std::function<void(Kel::Ptr<Card> const&)> onAppearance_;
};

}  // namespace Simulation
