// A connection's two ends, the stream between them, and the owners that drive them.
#pragma once

#include <simulation/Node.h>
#include <support/Pump.h>

#include <map>
#include <memory>

namespace Simulation {

/// Replicates what the directory of one node holds into that of another. It starts out broken, and
/// while it is broken the steps do nothing.
class Link {
 public:
  Link(Script& script, Node& from, Node& to) : script_(script), from_(from), to_(to) {}

  // The steps of a history.

  /// Makes a new connection, with new options, if there is none.
  void connect();
  /// Loses the bytes that are under way. The receiving end may not notice for a while.
  void breakOff();
  void attachAny();
  void detachAny();
  void reannounceAny();
  void flush();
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

  template <class... Words>
  void note(Words const&... words) {
    script_.note(from_.name(), "->", to_.name(), words...);
  }
  Testing::Connection::Options anyOptions();
  bool attach(Entity const& entity);
  void detach(Entity entity);
  Entity anyAttached();
  void carry(std::size_t count);
  std::size_t nextPiece(std::size_t limit);
  bool removeLeftovers();

  Script& script_;
  Node& from_;
  Node& to_;
  std::unique_ptr<Testing::Connection> sender_;
  std::unique_ptr<Testing::Connection> receiver_;
  std::unique_ptr<Testing::Connection> lingering_;  // The receiver of an earlier connection.
  std::map<std::string, Entity> attached_;
  bool stalled_ = false;

  // The record that the stream has reached.
  std::size_t restOfRecord_ = 0;
  bool recordChangesDirectory_ = false;
};

}  // namespace Simulation
