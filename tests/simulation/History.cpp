#include <simulation/History.h>

#include <simulation/Link.h>
#include <simulation/Meddlers.h>
#include <simulation/Workload.h>

#include <array>

namespace Simulation {
namespace {

class History {
 public:
  explicit History(Script& script) : script_(script) {
    // So that a reactor hears the first records of a card that comes to its writer.
    for (Node* const node : writers_.nodes()) {
      node->onArrivalIs([this](Kel::Ptr<Card> const& card) {
        if (script_.oneIn(2)) workload_.addScribe(card);
      });
      // As a hub does, which passes on each card that it learns of.
      node->onAppearanceIs([this, node](Kel::Ptr<Card> const& card) {
        if (writers_.relaysWait() || !passesOnAtOnce_) return;
        for (Link& link : links_) link.passOn(*node, card);
      });
    }
  }
  ~History();

  void run();

 private:
  using Step = std::function<void()>;

  std::vector<Step> chooseSteps();
  void takeSteps(std::vector<Step> const& steps, std::size_t count);
  void interfere();
  void settle();
  bool hasFailed() const { return !script_.failure().empty(); }

  Script& script_;
  Writers writers_{script_, {&source_, &relay_, &replica_, &mirror_}};
  Node source_{script_, writers_, "source", nullptr};
  Node relay_{script_, writers_, "relay", &source_};
  Node replica_{script_, writers_, "replica", &relay_};
  Node mirror_{script_, writers_, "mirror", &source_};
  Workload workload_{script_, writers_};
  Meddlers meddlers_{script_, [this] { interfere(); }};
  std::array<Link, 3> links_{{{script_, writers_, source_, relay_},
                              {script_, writers_, relay_, replica_},
                              {script_, writers_, source_, mirror_}}};
  bool const passesOnAtOnce_ = script_.oneIn(2);  // Before the rest of its first sync arrives.
};

// Each history has a mix of its own, and leaves some kinds of step out altogether: a fault that one
// kind repairs by chance, as a reconnection repairs most, shows only where that kind is rare.
std::vector<History::Step> History::chooseSteps() {
  std::vector<Step> steps;
  auto const add = [&](std::size_t weight, Step const& step) {
    steps.insert(steps.end(), weight, step);
  };
  auto const often = [&](Step const& step) { add(script_.oneOf({10, 30, 60}), step); };
  auto const seldom = [&](Step const& step) { add(script_.oneOf({0, 0, 1, 2, 6}), step); };
  auto const anyLink = [this]() -> Link& { return script_.pick(links_); };

  often([this] { workload_.change(); });
  if (writers_.roam()) {
    add(script_.oneOf({2, 10, 30}), [this] { workload_.borrow(); });
    add(script_.oneOf({2, 10, 30}), [this] { workload_.swapPins(); });
    often([this] { workload_.dropFromStock(); });
    add(script_.oneOf({0, 2, 6}), [=] { anyLink().reconnect(); });
    // The relay takes a new first sync while the replica, below it, may write.
    seldom([this] {
      script_.note("the relay's upstream link is made again, and writers write");
      links_[0].reconnect();
      for (std::size_t count = script_.anySize(2); count > 0; --count) workload_.change();
    });
    seldom([this] { workload_.addScribe(); });
  } else {
    // These take an entity away from those downstream, where its next writer might be.
    seldom([this] { workload_.shelve(); });
    add(script_.oneIn(4), [this] { workload_.replaceCard(); });
    seldom([=] { anyLink().detachAny(); });
    seldom([this] { workload_.dropFromStock(); });
  }

  often([=] { anyLink().flush(); });
  often([=] { anyLink().carry(); });
  often([=] {
    Link& link = anyLink();
    for (std::size_t count = 0; count < 3; ++count) {
      link.flush();
      link.carry();
    }
  });
  seldom([=, this] {
    Link& link = anyLink();
    link.stallIs(script_.oneIn(3));
  });

  add(8, [=] { anyLink().connect(); });
  add(8, [=] { anyLink().attachAny(); });
  seldom([=] { anyLink().breakOff(); });
  // All the links break, and each end attaches its cards again at once.
  seldom([this] {
    script_.note("all links break, and each end attaches its cards again");
    for (Link& link : links_) link.breakOff();
    for (Link& link : links_) link.remake();
  });
  seldom([=] { anyLink().reannounceAny(); });

  seldom([this] { meddlers_.add(*script_.pick(writers_.nodes())); });
  seldom([this] { meddlers_.runActivity(); });
  return steps;
}

void History::takeSteps(std::vector<Step> const& steps, std::size_t count) {
  for (Node* const node : writers_.nodes()) node->startAfresh();
  for (; count > 0 && !hasFailed(); --count) {
    try {
      script_.pick(steps)();
    } catch (Meddlers::Tantrum const&) {
      script_.note("the step hears a callback's exception");  // Its change stays made.
    }
    for (Link& link : links_) link.checkNoEcho();
  }
}

// A flush does not nest in the `receive` of the same end. With one writer no end does both.
void History::interfere() {
  if (!writers_.roam() && script_.oneIn(4)) return script_.pick(links_).flush();
  workload_.change();
}

void History::settle() {
  constexpr int kMaxRounds = 20'000;  // A round may carry as little as one record.
  script_.note("settle");
  bool busy = true;
  for (int round = 0; busy && !hasFailed(); ++round) {
    if (round == kMaxRounds) return script_.fail("the connections never become idle");
    busy = meddlers_.runActivity();
    for (Link& link : links_) {
      busy |= link.settle();
      link.checkNoEcho();
    }
  }
  if (hasFailed()) return;
  script_.note("idle");
  for (Node* const node : writers_.nodes()) {
    node->checkEqualsSource();
    node->checkHoldsWhatWasWritten();
  }
  workload_.chooseWriters();
}

void History::run() {
  script_.note("writers roam:", writers_.roam(),
               "relays wait for a whole card:", writers_.relaysWait(),
               "or pass it on at once:", !writers_.relaysWait() && passesOnAtOnce_);
  std::vector<Step> const steps = chooseSteps();
  // A writer has to roam before it can refer to another's entities: more phases, and shorter ones.
  bool const roam = writers_.roam();
  for (std::size_t phases = (roam ? 4 : 1) + script_.below(4); phases > 0 && !hasFailed();
       --phases) {
    takeSteps(steps, roam ? script_.oneOf({5, 10, 40, 150}) : script_.oneOf({10, 40, 150, 400}));
    settle();
  }
  takeSteps(steps, script_.below(30));  // The end may come at any time.
}

History::~History() {
  script_.note("drop all");
  if (script_.oneIn(2)) meddlers_.clear();
  std::size_t const first = script_.below(links_.size());
  for (std::size_t index = 0; index < links_.size(); ++index) {
    links_[(first + index) % links_.size()].close();
  }
  meddlers_.clear();
}

}  // namespace

std::string runHistory(std::uint64_t seed, std::ostream* log) {
  Script script(seed, log);
  {
    History history(script);
    try {
      history.run();
    } catch (std::exception const& error) {
      script.fail(std::string("exception: ") + error.what());
    }
  }
  return script.failure();
}

}  // namespace Simulation
