// Which node may change a card.
#pragma once

#include <simulation/Script.h>

#include <map>
#include <string>
#include <vector>

namespace Simulation {

class Node;

/// In half of the histories the source writes everything. In the others the writers roam: each card
/// has one of its own, which may be any node, and gets another whenever the connections are idle.
class Writers {
 public:
  /// The source comes first.
  Writers(Script& script, std::vector<Node*> nodes)
      : script_(script),
        nodes_(std::move(nodes)),
        roam_(script.oneIn(2)),
        holdReferences_(roam_ && script.oneIn(2)) {}

  bool roam() const { return roam_; }
  /// Whether each node keeps alive whatever its cards have referred to. Otherwise a writer may name
  /// an entity that has died at the other end.
  bool holdReferences() const { return holdReferences_; }

  std::vector<Node*> const& nodes() const { return nodes_; }
  Node& source() const { return *nodes_.front(); }
  /// The writer of the entity of that name.
  Node& of(std::string const& name) const {
    auto const chosen = chosen_.find(name);
    return chosen == chosen_.end() ? source() : *chosen->second;
  }
  Node& chooseFor(std::string const& card) {
    return roam_ ? *(chosen_[card] = script_.pick(nodes_)) : source();
  }

 private:
  Script& script_;
  std::vector<Node*> nodes_;
  bool roam_;
  bool holdReferences_;
  std::map<std::string, Node*> chosen_;
};

}  // namespace Simulation
