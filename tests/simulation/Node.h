// What would be one process: a directory, and the checks on what happens to the cards in it.
//
// A replica lags behind by any amount, so "all along" means since the connections were last idle.
// Each node remembers which members it has lost since then. Only those may be lost downstream,
// which for each card is away from its writer. The writer itself loses only what it deletes, though
// it may hear a first sync of the card.
#pragma once

#include <simulation/Members.h>
#include <simulation/Writers.h>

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

  /// Meanwhile the node changes its cards itself, and what they lose is its own doing.
  class Writing {
   public:
    explicit Writing(Node& node) : node_(node), wasWriting_(std::exchange(node.writing_, true)) {}
    Writing(Writing const&) = delete;
    Writing& operator=(Writing const&) = delete;
    ~Writing() { node_.writing_ = wasWriting_; }

   private:
    Node& node_;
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
  /// Whether a first sync of that card is on its way to this node, its writer, and has not been
  /// announced here yet. The writer leaves the card alone meanwhile, since Connection.h: "What this
  /// end changes in its replica while its link is down, or before a new connection has announced
  /// the entity again, is undone by the next first sync".
  bool awaits(std::string const& card) const { return awaited_.contains(card); }
  /// `from` stands for the end that sends the sync, and is only compared.
  void awaitIs(std::string const& card, void const* from) { awaited_[card] = from; }
  void awaitEnds(std::string const& card, void const* from) {
    if (auto const awaited = awaited_.find(card);
        awaited != awaited_.end() && awaited->second == from) {
      awaited_.erase(awaited);
    }
  }

  /// For when the connections are idle.
  void checkEqualsSource();
  void startAfresh();

 private:
  class Watcher;

  Watcher* watcherOf(Kel::Entity const& entity) const;
  bool mayLack(Member const& member) const;
  void checkHasAllItShould(Card const& card);
  bool upstreamMayLack(Member const& member) const;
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
  std::map<std::string, void const*> awaited_;
  bool writing_ = false;
  std::function<void(Kel::Ptr<Card> const&)> onArrival_;
};

}  // namespace Simulation
