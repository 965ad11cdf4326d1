/*
 * Turns random draws into steps on the cards of one history. The constructor first builds a table
 * of closures, one or more for each kind of attribute, then chooses writers, fills the cards, and
 * narrows the table to a random selection that later steps draw from. A step picks a card name,
 * looks the card up at its current writer and runs a closure on it; one that does not fit the
 * card's class reports false, and another is tried. Reactors on the cards re-enter the same path
 * from within a change. Draws come from the shared script, so their order is part of what a seed
 * means.
 */
#include <simulation/Workload.h>

#include <support/Pins.h>

namespace Simulation {

using namespace Inventory;

namespace {

// Picks the overload that takes a key.
template <class Result, class Owner>
auto byKey(Result (Owner::*del)(Kel::Name)) {
  // Deduction fails for an overload with any other parameter list, so an overloaded name can be
  // passed on without a cast.
  return del;
}

// A replacement gets the name of the card before it, so a name stands for a place and not for an
// object. The coverage test finds the steps of cards by the prefix "card".
Kel::Name cardName(std::size_t index) { return "card" + std::to_string(index); }

// Null is an ordinary value here: anyGpioPin() gives it one time in four.
std::string_view nameOf(Kel::Ptr<GpioPin> const& pin) { return pin ? pin->name().view() : "null"; }

}  // namespace

/// Changes its card at the writer whenever it hears of a change, be it one that a record brings.
/// Its own changes set it off again, until its deeds run out.
class Workload::Scribe final : public MemberReactor {
 public:
  // From 1 to 16 deeds. workload_ has to be declared before deedsLeft_, whose initializer reads
  // it.
  Scribe(Workload& workload, Kel::Ptr<Card> const& card)
      : workload_(workload), deedsLeft_(workload.script_.anySize(4)) {
    // scribes_ keeps its reactors until the workload ends, and a card may be replaced long before.
    // Hence the weak reference, and the test for null in write().
    isWeakReferenceIs(true);
    notifierIs(card);
    isRegisteredNotifieeIs(true);
  }

 private:
  // Calls nest: the change that write() makes can bring another onMember() before it returns.
  // Restoring the earlier value lets the outer reactor go on with its own member, and leaves
  // heard_ empty once the outermost is done.
  void onMember(std::string_view container, Kel::Name const& key, bool) override {
    auto const earlier = std::exchange(workload_.heard_, std::pair(container, key));
    write();
    workload_.heard_ = earlier;
  }
  // These three have no member to report and leave heard_ as it is.
  void onIsNondestructing() override { write(); }
  void onPinPowerGood() override { write(); }
  void onZcmPciHotpluggable() override { write(); }

  // Only while this is the writer's card.
  void write() {
    Card* const card = this->card();
    // The count of deeds is what ends the chain of changes that set off further changes.
    if (!card || card->isDying() || deedsLeft_ == 0) return;
    Node& writer = workload_.writerOf(card->name());
    // Compares objects, not names: after replaceCard() the directory may hold another card of this
    // name, and after a change of writer another node's replica. Half of the remaining chances are
    // passed up, which costs no deed.
    if (writer.dir()->entity(card->name()).get() != card ||
        writer.hasThroughARelay(card->name().str()) || workload_.script_.oneIn(2)) {
      return;
    }
    // Counted before the change, since the change can re-enter write(). Counted afterwards, nested
    // calls would still see the old number and the chain would not end.
    --deedsLeft_;
    workload_.script_.note(writer.name(), "from a reactor of", card->name().view(), "that writes:");
    // The walk would keep an exception from the library to itself.
    try {
      // A picked change may belong to another class of card. After four misses the deed is spent
      // all the same.
      for (int attempt = 0; attempt < 4; ++attempt) {
        if (workload_.change(*card)) break;
      }
    } catch (std::exception const& error) {
      workload_.script_.fail(std::string("exception in a reactor: ") + error.what());
    }
  }

  Workload& workload_;
  std::size_t deedsLeft_;
};

// The members draw in the order of their declaration, so moving one changes the history of a seed.
// deletableKeyCount_ also needs keyCount_ before it: with 6 keys it is 1 to 6, and at 4 the last
// two keys go only when the whole collection is deleted.
Workload::Workload(Script& script, Writers& writers)
    : script_(script),
      writers_(writers),
      cardCount_((writers.roam() ? 2 : 1) + script.below(3)),
      firstKey_(script.below(100)),
      keyCount_(script.oneOf({1, 2, 3, 4, 6, 20})),
      deletableKeyCount_(1 + script.below(keyCount_)) {
  // The order matters: change() picks from the table, and newCard() puts a card into the directory
  // of the writer chosen for it.
  defineChanges();
  chooseWriters();
  for (std::size_t index = 0; index < cardCount_; ++index) newCard(cardName(index));
  // 1 to 256 changes from the full table, and 50 more if writers roam.
  for (std::size_t count = (writers.roam() ? 50 : 0) + script.anySize(8); count > 0; --count)
    change();

  // 1 to 128 picks, in which an entry may come up repeatedly and then weighs more. They are
  // gathered in a second vector because pick() still reads the full table meanwhile.
  std::vector<Change> chosen(script.anySize(7));
  for (Change& change : chosen) change = script.pick(changes_);
  changes_ = std::move(chosen);
  for (std::size_t count = script.anySize(6); count > 0; --count) change();

  // Such a writer first hears the card's first sync, from where it was made, and changes it.
  for (std::size_t index = 0; writers.roam() && index < cardCount_; ++index) {
    // The new writer is drawn from all nodes, so it may be the old one again.
    if (!script.oneIn(2)) continue;
    std::string const name = cardName(index).str();
    script.note(name, "goes to", writers.handOver(name).name());
  }
}

// Without roaming both lookups fall back to the source, so each card takes the first branch.
void Workload::chooseWriters() {
  for (std::size_t index = 0; index < cardCount_; ++index) {
    std::string const name = cardName(index).str();
    Node const& writer = writers_.chooseFor(name);
    if (&writers_.rootOf(name) == &writer) {
      script_.note(name, "is written by", writer.name());
    } else {
      script_.note(name, "is written by", writer.name(), "and attached from",
                   writers_.rootOf(name).name());
    }
  }
}

// A name may have no card at its writer, because it was taken away or has not arrived there yet.
// After four failed attempts the step passes without a change.
void Workload::change() {
  for (int attempt = 0; attempt < 4; ++attempt) {
    Kel::Name const name = anyCardName();
    Kel::Ptr<Card> const card = writerOf(name).dir()->entity<Card>(name);
    if (card && change(*card)) return;
  }
}

bool Workload::change(Card& card) {
  Node& writer = writerOf(card.name());
  if (writer.hasThroughARelay(card.name().str())) return false;
  // Named, so that it lasts until the change has returned; a temporary would end with its own
  // statement.
  Node::Writing const writing(writer, card);
  return script_.pick(changes_)(card);
}

void Workload::addScribe(Kel::Ptr<Card> const& card) {
  script_.note(writerOf(card->name()).name(), card->name().view(), "gets a reactor that writes");
  scribes_.push_back(Kel::makePtr<Scribe>(*this, card));
}

void Workload::addScribe() {
  Kel::Name const name = anyCardName();
  if (auto const card = writerOf(name).dir()->entity<Card>(name)) addScribe(card);
}

// Cards, and the entities that they refer to.

Kel::Name Workload::anyCardName() { return cardName(script_.below(cardCount_)); }

// One card of each of the five classes is made, and the four not picked are dropped at once. The
// coverage test reads the class from the words "is a new", so they have to stay as they are.
void Workload::newCard(Kel::Name const& name) {
  Kel::Ptr<Card> const card = script_.oneOf<Kel::Ptr<Card>>(
      {selvaneCardBaseFactory(name), selvaneSupervisorFactory(name), Kel::makePtr<SlaveCard>(name),
       selvanePcieLinecardFactory(name), selvanePcieFabriccardFactory(name)});
  note(*card, "is a new", card->fwkType()->name().view());
  // The death of its predecessor may set off changes, which must not go unwatched.
  Node& writer = writerOf(name);
  // Not read again, but needed: it holds the old card until this function returns, which is after
  // look().
  Kel::Ptr<Kel::Entity> const replaced = writer.dir()->entity(name);
  writer.dir()->entryIs(card);
  writer.look();
}

void Workload::replaceCard() {
  Kel::Name const name = anyCardName();
  writerOf(name).forfeit(name);
  // Three times in four a new card follows. A name that was taken away stays empty until a later
  // call picks it again and makes a card.
  if (!script_.oneIn(4)) return newCard(name);
  script_.note(name.view(), "is taken away");
  writerOf(name).dir()->entryDel(name);
}

// With firstKey_ 98 and a count of 4, the numbers run from 98 to 101. As text, "bus100" comes
// before "bus98".
Kel::Name Workload::anyKey(char const* prefix, std::size_t count) {
  return Kel::Name(prefix + std::to_string(firstKey_ + script_.below(count)));
}

template <class Target>
Kel::Ptr<Target> Workload::fromStock(Card const& card, Kel::Name const& name) {
  // One use in eight puts a new object in the place of the old one, under the same name. The stock
  // is keyed by name alone and holds entities of several types, hence the cast at the end.
  Node& writer = writerOf(card.name());
  Kel::Ptr<Kel::Entity>& entity = stocks_[&writer][name.str()];
  if (!entity || script_.oneIn(8)) {
    script_.note(name.view(), "is a new object");
    entity = Kel::makePtr<Target>(name);
  }
  writer.hold(entity);
  return Kel::dynamicPtrCast<Target>(entity);
}

Kel::Ptr<GpioPin> Workload::anyGpioPin(Card const& card) {
  // Just three names, whatever keyCount_ is, so that several pins of a card often share one
  // object.
  return script_.oneIn(4) ? nullptr : fromStock<GpioPin>(card, anyKey("gpio", 3));
}

void Workload::shelve() {
  Node& source = writers_.source();
  Stock const& stock = stocks_[&source];
  // below(0) would divide by zero.
  if (stock.empty()) return;
  // A copy of the pointer, which keeps the entity alive while it leaves the directory. The stock
  // is ordered by name and not by address, so the same index finds the same name in every run.
  auto const entity = std::next(stock.begin(), script_.below(stock.size()))->second;
  script_.note(entity->name().view(), entity->parent() ? "leaves" : "enters", "the directory");
  if (entity->parent()) {
    source.dir()->entryDel(entity->name());
  } else {
    source.dir()->entryIs(entity);
  }
}

void Workload::dropFromStock() {
  // If writers do not roam, the source alone writes, and other nodes have no stock to drop from.
  Node const* const node = writers_.roam() ? script_.pick(writers_.nodes()) : &writers_.source();
  Stock& stock = stocks_[node];
  if (stock.empty()) return;
  auto const dropped = std::next(stock.begin(), script_.below(stock.size()));
  // Noted first, because the name lies in the element that is erased.
  script_.note(node->name(), "drops", dropped->first);
  stock.erase(dropped);
}

void Workload::swapPins() {
  Kel::Name const name = anyCardName();
  auto const card = writerOf(name).dir()->entity<SlaveCard>(name);
  if (!card || writerOf(name).hasThroughARelay(name.str())) return;
  Node::Writing const writing(writerOf(name), *card);
  Testing::Pin const& one = script_.pick(Testing::kPins);
  Testing::Pin const& other = script_.pick(Testing::kPins);
  note(*card, "swaps", one.name, "and", other.name);
  // Read before the first set overwrites it. With gpio3 and gpio4, both pins are gpio4 after the
  // first set, and the second brings gpio3 back at the other. Both picks may be the same pin,
  // which then gets its own value.
  auto const moved = (*card.*one.get)();
  (*card.*one.set)((*card.*other.get)());
  (*card.*other.set)(moved);
}

void Workload::borrow() {
  Kel::Name const name = anyCardName();
  Node& writer = writerOf(name);
  auto const targets = referencedFrom(*writer.dir());
  if (targets.empty()) return;
  auto const& target = script_.pick(targets);
  script_.note(writer.name(), "borrows", target->name().view());
  // Takes the place of any object of that name, so that fromStock() hands out the borrowed one
  // from now on.
  stocks_[&writer][target->name().str()] = target;

  auto const card = writer.dir()->entity<SlaveCard>(name);
  // If the card is missing or of another class, or the target is no pin, the stock alone has
  // changed.
  if (auto const gpioPin = Kel::dynamicPtrCast<GpioPin>(target);
      card && gpioPin && !writer.hasThroughARelay(name.str())) {
    Node::Writing const writing(writer, *card);
    Testing::Pin const& pin = script_.pick(Testing::kPins);
    note(*card, pin.name, nameOf(gpioPin));
    (*card.*pin.set)(gpioPin);
  }
}

// The changes of each kind of attribute.

template <class CardType, class Apply>
void Workload::define(Apply apply) {
  // The result tells only whether the class fits: a change that decides to do nothing still counts
  // as made. The closure keeps its own copy of apply, since it runs long after define() has
  // returned.
  changes_.push_back([apply](Card& card) {
    auto* const typed = dynamic_cast<CardType*>(&card);
    if (typed) apply(*typed);
    return typed != nullptr;
  });
}

template <class CardType, class Add, class Delete, class DeleteAll, class Notify>
void Workload::defineCollection(char const* name, char const* keyPrefix, Add add, Delete del,
                                DeleteAll delAll, Notify notify) {
  // Of 150 runs, about 3 delete all, 49 delete one member, 10 notify and 88 add.
  auto const apply = [=, this](CardType& card) {
    if (script_.oneIn(50)) {
      note(card, name, "delete all");
      return (card.*delAll)();
    }
    bool const deletes = script_.oneIn(3);
    // Within a reactor, half of the adds and notifications go to the very member it has just heard
    // of, such as one that was deleted a moment ago.
    bool const answers = !deletes && heard_ && heard_->first == name && script_.oneIn(2);
    // Both ranges start at firstKey_. At 10, with 6 keys of which 4 are deletable, adds use 10 to
    // 15 and deletions 10 to 13.
    Kel::Name const key =
        answers ? heard_->second : anyKey(keyPrefix, deletes ? deletableKeyCount_ : keyCount_);
    if (deletes) {
      note(card, name, "delete", key.view());
      (card.*del)(key);
    } else if (script_.oneIn(10)) {
      note(card, name, "notify", key.view());
      (card.*notify)(key);
    } else {
      note(card, name, "add", key.view());
      // add is either a member function or a closure that takes the card first; std::invoke calls
      // both.
      std::invoke(add, card, key);
    }
  };
  // Sweeps have far more ways to go wrong than values, and get more of the changes.
  for (int copy = 0; copy < 4; ++copy) define<CardType>(apply);
}

template <class Target, class... Operations>
void Workload::defineReferences(char const* name, char const* keyPrefix,
                                void (SlaveCard::*add)(Kel::Ptr<Target> const&),
                                Operations... operations) {
  auto const addFromStock = [=, this](SlaveCard& card, Kel::Name const& key) {
    (card.*add)(fromStock<Target>(card, key));
  };
  // The operations have to come as delete, delete all, notify, the order in which
  // defineCollection() takes them.
  defineCollection<SlaveCard>(name, keyPrefix, addFromStock, operations...);
}

template <class Set, class Delete>
void Workload::defineDomain(char const* name, Set set, Delete del) {
  // A single value and not a collection, so the deletion takes no key. Otherwise there are four
  // variants: two names, each with or without a directory.
  define<SlaveCard>([=, this](SlaveCard& card) {
    if (script_.oneIn(3)) {
      note(card, name, "delete");
      (card.*del)();
      return;
    }
    // With another directory it is another domain, which a replica cannot tell from its name.
    Kel::Name const key = anyKey("domain", 2);
    Kel::Dir* const parentDir = script_.oneIn(2) ? writerOf(card.name()).dir().get() : nullptr;
    note(card, name, key.view(), parentDir ? "with" : "without", "a directory");
    (card.*set)(key, parentDir);
  });
}

template <class CardType>
void Workload::defineAddresses() {
  define<CardType>([this](CardType& card) {
    bool const min = script_.oneIn(2);
    // 0 to 2 for both ends, so the minimum may well exceed the maximum. The note converts it to
    // int because a stream would print the byte as a character.
    auto const last = static_cast<std::uint8_t>(script_.below(3));
    note(card, min ? "minAddr" : "maxAddr", int{last});
    (card.*(min ? &CardType::minAddrIs : &CardType::maxAddrIs))({2, 0, 0, 0, 0, last});
  });
}

// pick() goes by position, so adding, removing or moving an entry gives existing seeds other
// histories. The names are more than labels: the coverage test compares them with the attribute
// tables.
void Workload::defineChanges() {
  using Slave = SlaveCard;
  using Fabric = SelvanePcieFabriccard;

  // Flips the present value, so that each run is a real change.
  define<Card>([this](Card& card) {
    note(card, "isNondestructing", !card.isNondestructing());
    card.isNondestructingIs(!card.isNondestructing());
  });
  defineCollection<Card>("smbus", "bus", &Card::smbusIs, byKey(&Card::smbusDel), &Card::smbusDelAll,
                         &Card::smbusNotify);
  defineCollection<Card>("mdioBus", "bus", &Card::mdioBusIs, byKey(&Card::mdioBusDel),
                         &Card::mdioBusDelAll, &Card::mdioBusNotify);

  defineDomain("standbyDomain", &Slave::standbyDomainIs, &Slave::standbyDomainDel);
  defineDomain("daughterDomain", &Slave::daughterDomainIs, &Slave::daughterDomainDel);
  defineDomain("mainPowerDomain", &Slave::mainPowerDomainIs, &Slave::mainPowerDomainDel);

  // Both ways to add share one name, one range of keys and one set of deletions, so a key added in
  // one way may be added again in the other.
  for (auto const add : {&Slave::powerControllerIs, &Slave::invPowerControllerIs}) {
    defineReferences("powerController", "controller", add, byKey(&Slave::powerControllerDel),
                     &Slave::powerControllerDelAll, &Slave::powerControllerNotify);
  }
  // The same prefix as for powerController, so both draw on the same objects in the stock.
  defineReferences("pointOfLoad", "controller", &Slave::pointOfLoadIs,
                   byKey(&Slave::pointOfLoadDel), &Slave::pointOfLoadDelAll,
                   &Slave::pointOfLoadNotify);
  defineReferences("pciFpga", "fpga", &Slave::pciFpgaIs, byKey(&Slave::pciFpgaDel),
                   &Slave::pciFpgaDelAll, &Slave::pciFpgaNotify);
  defineReferences("partialReconfig", "region", &Slave::partialReconfigIs,
                   byKey(&Slave::partialReconfigDel), &Slave::partialReconfigDelAll,
                   &Slave::partialReconfigNotify);

  // One entry for each pin, against four for a collection.
  for (Testing::Pin const& pin : Testing::kPins) {
    define<Slave>([this, pin](Slave& card) {
      auto const gpioPin = anyGpioPin(card);
      note(card, pin.name, nameOf(gpioPin));
      (card.*pin.set)(gpioPin);
    });
  }
  define<Slave>([this](Slave& card) {
    note(card, "zcmPciHotpluggable", !card.zcmPciHotpluggable());
    card.zcmPciHotpluggableIs(!card.zcmPciHotpluggable());
  });

  auto const addOrChangeFpgaPin = [this](Slave& card, Kel::Name const& key) {
    // An add under a key that is taken changes the member itself instead.
    if (auto const pin = card.fpgaCrcCriticalPin(key)) {
      // Connection.h: "a child's own attributes are set at the end that attached the entity". A
      // replica is either bound to a connection or kept for the next.
      auto const entry = Kel::Dir::entryOf(card);
      if (entry && (entry->state() != Kel::Dir::Entry::State::Local || entry->keeper())) return;
      note(card, key.view(), "is there: isNondestructing", !pin->isNondestructing());
      return pin->isNondestructingIs(!pin->isNondestructing());
    }
    // Two statements for two draws: as arguments of one call they could be evaluated in either
    // order, and a seed would depend on the compiler.
    auto const gpioPin = anyGpioPin(card);
    char const* const fpgaName = script_.oneOf({"north", "south"});
    note(card, key.view(), "is made of", nameOf(gpioPin), fpgaName);
    card.fpgaCrcCriticalPinIs(key, gpioPin, fpgaName);
  };
  defineCollection<Slave>("fpgaCrcCriticalPin", "crc", addOrChangeFpgaPin,
                          byKey(&Slave::fpgaCrcCriticalPinDel), &Slave::fpgaCrcCriticalPinDelAll,
                          &Slave::fpgaCrcCriticalPinNotify);

  defineAddresses<SelvaneSupervisor>();
  defineAddresses<SelvanePcieLinecard>();
  for (auto const& value :
       {std::pair("ecbFanOnPinId", &Fabric::ecbFanOnPinIdIs),
        std::pair("maxFanTrayMissingAllowed", &Fabric::maxFanTrayMissingAllowedIs),
        std::pair("maxFanFailuresAllowed", &Fabric::maxFanFailuresAllowedIs)}) {
    define<Fabric>([this, value](Fabric& card) {
      // With only three values, a card is often set to what it already has.
      auto const number = static_cast<unsigned char>(script_.below(3));
      note(card, value.first, int{number});
      (card.*value.second)(number);
    });
  }
}

}  // namespace Simulation
