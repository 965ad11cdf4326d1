// What would be one process: a directory, and the checks on what happens to the cards in it.
//
// A replica lags behind by any amount, so "all along" means since the connections were last idle.
// Each node remembers which members it has lost since then. Only those may be lost downstream,
// which for each card is away from its writer.
#pragma once

#include <simulation/Members.h>
#include <simulation/Writers.h>

#include <list>

namespace Simulation {

class Node {
 public:
  /// `towardsSource` is the neighbour on that side, and null for the source itself.
  Node(Script& script, Writers const& writers, char const* name, Node const* towardsSource);
  /// Also lets the cards and FPGA pins die that were left nondestructing.
  ~Node();

  char const* name() const { return name_; }
  Kel::Ptr<Kel::Dir> const& dir() const { return dir_; }
  /// The neighbour from which the changes of that entity come. Null at its writer.
  Node const* upstreamOf(std::string const& name) const;

  /// Begins to watch the cards that are new, and checks those that have turned synchronised. To be
  /// called after every change of the directory.
  void look();
  /// Each does nothing unless this history holds references.
  void hold(Kel::Ptr<Kel::Entity> const& entity);
  void holdReferences();
  /// Whether that entity of the directory has ever been sent here in full.
  bool isComplete(Kel::Entity const& entity) const;
  /// The node passes on another card under that name, which may lack anything.
  void forfeit(Kel::Name const& card) { forfeited_.insert(card.str()); }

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
};

}  // namespace Simulation
