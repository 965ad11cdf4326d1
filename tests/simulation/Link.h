// A connection's two ends, the stream between them, and the owners that drive them.
#pragma once

#include <simulation/Node.h>
#include <support/Pump.h>

#include <map>
#include <memory>

namespace Simulation {

/// Replicates between the directories of two nodes. An entity is attached by the end that is on its
/// writer's side, or sometimes by the one on its root's side (Writers.h). The link starts out
/// broken, and while it is broken the steps do nothing.
class Link {
 public:
  /// `near` is the node on the source's side.
  Link(Script& script, Writers const& writers, Node& near, Node& far)
      : script_(script), writers_(writers), near_{near, far_}, far_{far, near_} {}

  // The steps of a history.

  /// Makes a new connection, with new options, if there is none.
  void connect(std::size_t leastCapacity = 1);
  /// Loses the bytes that are under way. One end may not notice for a while.
  void breakOff();
  /// Breaks off and connects, and both ends flush all before either has heard from the other.
  void reconnect();
  /// Breaks off and connects, and each end attaches again at once what it had attached, before it
  /// has heard from the other.
  void remake();
  void attachAny();
  /// Has the node's end, if it is one of them, attach that entity at once.
  void passOn(Node const& node, Kel::Ptr<Kel::Entity> const& entity);
  void detachAny();
  void reannounceAny();
  void flush() { flush(anyWritingEnd()); }
  /// Carries some bytes, unless the stream is stalled.
  void carry();
  void stallIs(bool stalled);

  /// Works towards the state in which the two directories are equal and the connection is idle.
  /// False if there was nothing left to do.
  bool settle();
  void checkNoEcho();
  /// Destroys all ends.
  void close();

 private:
  using Entity = Kel::Ptr<Kel::Entity>;

  struct End {
    Node& node;
    End& peer;
    std::unique_ptr<Testing::Connection> connection{};
    std::map<std::string, Entity> attached{};
    bool readOnly = false;

    // The record that the stream from this end has reached.
    std::size_t restOfRecord = 0;
    bool recordEndsPiece = false;
  };

  template <class... Words>
  void note(End const& end, Words const&... words) {
    script_.note(end.node.name(), "->", end.peer.node.name(), words...);
  }
  bool isConnected() const { return near_.connection != nullptr; }
  End& anyWritingEnd() { return writers_.roam() && script_.oneIn(2) ? far_ : near_; }
  static bool isOnSideOf(End const& end, Node const& node) {
    return end.peer.node.towards(node) == &end.node;
  }
  bool feeds(End const& end, Entity const& entity) const;

  void open(End& end, std::size_t leastCapacity, bool readOnly, bool peerReadOnly);
  bool attach(End& end, Entity const& entity, bool alongsidePeer = false);
  void detach(End& end, Entity entity);
  Entity anyAttached(End const& end);
  void flush(End& end);
  void carry(End& from, std::size_t count);
  std::size_t nextPiece(End& from, std::size_t limit);
  bool receive(End& end, Testing::Bytes const& piece);
  bool settle(End& end);
  bool removeLeftovers();

  Script& script_;
  Writers const& writers_;
  End near_;
  End far_;
  std::unique_ptr<Testing::Connection> lingering_;  // An end of an earlier connection.
  // The end that last attached a card of that name, through every break: Connection.h, "After a
  // break, the end that attached a card attaches it again, on the new connection, and the peer does
  // not attach its replica back".
  std::map<std::string, End const*> attacher_;
  bool stalled_ = false;
};

}  // namespace Simulation
