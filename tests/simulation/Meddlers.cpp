/*
 * Attaches callbacks to a node's cards that disturb the run while a notification is under way.
 * `add` picks a card and gives it a reactor or a generic client, and both lead into `meddle`,
 * where the script chooses what happens. There `interfere_` may set off further callbacks, so all
 * of them draw on one budget that `add` raises. Notification exceptions go to `report`, and
 * `runActivity` absorbs a Tantrum that deferred clients let out.
 */
#include <simulation/Meddlers.h>

namespace Simulation {

class Meddlers::Reactor final : public MemberReactor {
 public:
  explicit Reactor(Meddlers& meddlers) : meddlers_(meddlers) {}

 private:
  void onMember(std::string_view, Kel::Name const&, bool) override { meddle(); }
  void onIsNondestructing() override { meddle(); }
  void onPinPowerGood() override { meddle(); }
  void onZcmPciHotpluggable() override { meddle(); }
  void onZeroReferences() override { meddle(); }
  void onNotificationException(Kel::AttributeId) override { meddlers_.report(); }

  void meddle() {
    meddlers_.meddle([this] { isRegisteredNotifieeIs(false); });
  }

  Meddlers& meddlers_;
};

class Meddlers::Client final : public Kel::GenericIf::Client {
 public:
  Client(Meddlers& meddlers, Kel::GenericIf& generic) : meddlers_(meddlers), generic_(generic) {}

 private:
  void onAttribute(Kel::AttributeId) override { meddle(); }
  void onAttribute(Kel::AttributeId, Kel::Ptr<Kel::GenericIf const> const&) override { meddle(); }
  void onNotificationException(Kel::AttributeId) override { meddlers_.report(); }

  void meddle() {
    meddlers_.meddle([this] { generic_.clientDel(this); });
  }

  Meddlers& meddlers_;
  Kel::GenericIf& generic_;
};

void Meddlers::add(Node& node) {
  auto const cards = entitiesIn<Card>(*node.dir());
  if (cards.empty()) return;
  Kel::Ptr<Card> const card = script_.pick(cards);
  // The pot is shared: after two calls that found a card, 20 deeds are open to whichever callbacks
  // come first.
  deedsLeft_ += 10;

  if (script_.oneIn(2)) {
    auto const reactor = Kel::makePtr<Reactor>(*this);
    reactor->isWeakReferenceIs(script_.oneIn(2));
    script_.note(node.name(), card->name().view(), "gets a reactor: weak",
                 reactor->isWeakReference());
    reactor->notifierIs(card);
    reactor->isRegisteredNotifieeIs(true);
    held_.push_back(reactor);
  } else {
    bool const deferred = script_.oneIn(2);
    script_.note(node.name(), card->name().view(), "gets a client: deferred", deferred);
    auto const generic = Kel::KelType::genericIf(card.get(), false);
    generic->clientIs(Kel::makePtr<Client>(*this, *generic));
    if (deferred) generic->activityIs(activity_);
    held_.push_back(generic);
  }
}

void Meddlers::meddle(std::function<void()> const& unregister) {
  if (deedsLeft_ == 0 || script_.oneIn(2)) return;
  // Counted before `interfere_` runs, since that may enter `meddle` again and must find the lower
  // number.
  --deedsLeft_;
  if (!script_.oneIn(3)) {
    script_.note("from a callback:");
    // The walk would keep an exception from the library to itself.
    try {
      interfere_();
    } catch (std::exception const& error) {
      script_.fail(std::string("exception in a callback: ") + error.what());
    }
  }
  if (script_.oneIn(8)) {
    script_.note("a callback unregisters");
    unregister();
  }
  if (script_.oneIn(8) && !held_.empty()) {
    script_.note("a callback destroys a reactor or an interface");
    auto& place = script_.pick(held_);
    // The slot is null before the old object is released at the end of this block. Slots stay in
    // `held_`, so a later pick may hit an empty one and destroy nothing.
    auto const doomed = std::exchange(place, nullptr);
  }
  if (script_.oneIn(3)) {
    script_.note("a callback throws");
    throw Tantrum();
  }
}

void Meddlers::report() {
  if (!script_.oneIn(2)) return;
  script_.note("a report throws it again");
  // Rethrows the exception being handled, so a handler must be active: without one, a bare throw
  // terminates the program.
  throw;
}

bool Meddlers::runActivity() {
  if (!activity_->hasPending()) return false;
  script_.note("the activity runs");
  try {
    activity_->run();
  } catch (Tantrum const&) {
  }
  return true;
}

// `held_` is already empty when the old pointers are released at the end of the function.
void Meddlers::clear() { auto const doomed = std::exchange(held_, {}); }

}  // namespace Simulation
