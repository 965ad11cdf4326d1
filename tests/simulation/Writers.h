// Which node may change a card, and from which side the links attach it.
#pragma once

#include <simulation/Script.h>

#include <map>
#include <string>
#include <vector>

namespace Simulation {

class Node;

/// In half of the histories the source writes everything. In the others the writers roam: each card
/// has one of its own, which may be any node, and gets another whenever the connections are idle.
///
/// A card also has a root, the node from whose side the links attach it where they can. It is most
/// often the writer, but may lie on the other side of a link, whose first sync then comes towards
/// the writer while the writer changes the card.
class Writers {
 public:
  /// The source comes first.
  Writers(Script& script, std::vector<Node*> nodes)
      : script_(script),
        nodes_(std::move(nodes)),
        roam_(script.oneIn(2)),
        holdReferences_(roam_ && script.oneIn(2)),
        relaysWait_(script.oneIn(2)) {}

  bool roam() const { return roam_; }
  /// Whether each node keeps alive whatever its cards have referred to. Otherwise a writer may name
  /// an entity that has died at the other end.
  bool holdReferences() const { return holdReferences_; }
  /// Whether a node other than the writer passes on only a card that it has whole. Otherwise it may
  /// pass on one whose first sync is still on its way to it.
  bool relaysWait() const { return relaysWait_; }

  std::vector<Node*> const& nodes() const { return nodes_; }
  Node& source() const { return *nodes_.front(); }
  /// The writer of the entity of that name.
  Node& of(std::string const& name) const { return find(chosen_, name); }
  Node& rootOf(std::string const& name) const { return find(roots_, name); }
  Node& chooseFor(std::string const& card) {
    if (!roam_) return source();
    Node* const writer = chosen_[card] = script_.pick(nodes_);
    roots_[card] = script_.oneIn(2) ? writer : script_.pick(nodes_);
    return *writer;
  }
  /// Another node writes the card, which the links attach from the side of the last one.
  Node& handOver(std::string const& card) {
    roots_[card] = &of(card);
    return *(chosen_[card] = script_.pick(nodes_));
  }

 private:
  Node& find(std::map<std::string, Node*> const& nodes, std::string const& name) const {
    auto const chosen = nodes.find(name);
    return chosen == nodes.end() ? source() : *chosen->second;
  }

  Script& script_;
  std::vector<Node*> nodes_;
  bool roam_;
  bool holdReferences_;
  bool relaysWait_;
  std::map<std::string, Node*> chosen_;
  std::map<std::string, Node*> roots_;
};

}  // namespace Simulation
