// Reactors and generic clients that do their worst from their callbacks: they throw, unregister
// themselves or each other, and change the source. Replication must not notice.
#pragma once

#include <simulation/Workload.h>

namespace Simulation {

class Meddlers {
 public:
  Meddlers(Script& script, Workload& workload) : script_(script), workload_(workload) {}

  /// Sets a reactor or a client on one of the node's cards.
  void add(Node& node);
  /// Tells the clients whose notifications were deferred. False if there were none.
  bool runActivity();
  void clear();

 private:
  class Reactor;
  class Client;
  struct Tantrum {};

  void meddle(std::function<void()> const& unregister);

  Script& script_;
  Workload& workload_;
  Kel::Ptr<Kel::Activity> activity_ = Kel::makePtr<Kel::Activity>();
  std::vector<Kel::Ptr<Kel::PtrInterface>> held_;  // Reactors, and the interfaces of clients.
  std::size_t deedsLeft_ = 0;  // Changes set off more changes, and that has to end.
};

}  // namespace Simulation
