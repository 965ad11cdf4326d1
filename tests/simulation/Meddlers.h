// Reactors and generic clients that do their worst from their callbacks: they throw, unregister
// themselves or each other, change the source and flush, and their reports of an exception may
// throw it again. Replication must not notice.
#pragma once

#include <simulation/Node.h>

#include <functional>

namespace Simulation {

class Meddlers {
 public:
  /// What a callback throws. A reactor's report may let it reach the caller of a mutator, of
  /// `receive` or of a flush, which goes on.
  struct Tantrum {};

  /// `interfere` is what a callback does to the rest of the history.
  Meddlers(Script& script, std::function<void()> interfere)
      : script_(script), interfere_(std::move(interfere)) {}

  /// Sets a reactor or a client on one of the node's cards.
  void add(Node& node);
  /// Tells the clients whose notifications were deferred. False if there were none.
  bool runActivity();
  void clear();

 private:
  class Reactor;
  class Client;

  void meddle(std::function<void()> const& unregister);
  /// For `onNotificationException`.
  void report();

  Script& script_;
  std::function<void()> interfere_;
  Kel::Ptr<Kel::Activity> activity_ = Kel::makePtr<Kel::Activity>();
  std::vector<Kel::Ptr<Kel::PtrInterface>> held_;  // Reactors, and the interfaces of clients.
  std::size_t deedsLeft_ = 0;  // Changes set off more changes, and that has to end.
};

}  // namespace Simulation
