// What would be one process: a directory, and the checks on what happens to the cards in it.
//
// A replica lags behind by any amount, so "all along" means since the connections were last idle.
// Each node remembers which members it has lost since then. Only those may be lost downstream.
#pragma once

#include <simulation/Members.h>
#include <simulation/Script.h>

#include <list>

namespace Simulation {

class Node {
 public:
  /// The source has no `upstream`.
  Node(Script& script, char const* name, Node const* upstream);
  /// Also lets the cards and FPGA pins die that were left nondestructing.
  ~Node();

  char const* name() const { return name_; }
  Kel::Ptr<Kel::Dir> const& dir() const { return dir_; }
  bool isSource() const { return upstream_ == nullptr; }

  /// Begins to watch the cards that are new, and checks those that have turned synchronised. To be
  /// called after every change of the directory.
  void look();
  /// Whether that entity of the directory has ever been sent here in full.
  bool isComplete(Kel::Entity const& entity) const;
  /// The node passes on another card under that name, which may lack anything.
  void forfeit(Kel::Name const& card) { forfeited_.insert(card.str()); }

  /// The connections are idle. Checks that the directory equals the source's, and starts afresh.
  void onIdle();

 private:
  class Watcher;

  Node const& source() const { return upstream_ ? upstream_->source() : *this; }
  Watcher* watcherOf(Kel::Entity const& entity) const;
  bool mayLack(Member const& member) const;
  void checkHasAllItShould(Card const& card);
  void checkEqualsSource();
  void fail(std::string const& reason) { script_.fail(name_ + (": " + reason)); }

  Script& script_;
  char const* name_;
  Node const* upstream_;
  Kel::Ptr<Kel::Dir> dir_;
  std::vector<Kel::Ptr<Watcher>> watchers_;
  std::list<Kel::WeakPtr<Kel::Entity>> seen_;  // Nothing else may lead to a nondestructing entity.

  std::set<Member> heldWhenIdle_;  // Only at the source.
  std::set<Member> lost_;
  std::set<std::string> forfeited_;
};

}  // namespace Simulation
