// What the end that receives a card's first sync changes while the sync arrives. It is newer than
// what the sync carries, so it stays at this end and reaches the peer; and whatever nobody deleted
// stays at both ends.
#include <attrlog_in/Fixtures.h>

namespace Testing {
namespace {

using Card = SelvanePcieFabriccard;

/// The ways in which an end sends: at once, held back until a flush, and through an output of one
/// byte.
std::vector<std::pair<char const*, Connection::Options>> const kModes{
    {"sends at once", {}},
    {"writer decides, deferred", {.writerDecides = true, .forcedDeferral = true}},
    {"output of 1 byte", {.outputCapacity = 1}},
};

/// The card as the source has it when it is first attached.
void fill(Card& card) {
  for (char const* bus : {"S1", "S2"}) card.smbusIs(bus);
  card.mdioBusIs("M0");
  card.fpgaCrcCriticalPinIs("C", makePtr<GpioPin>("G"), "north");
  card.pciFpgaIs(makePtr<PciFpga>("P0"));
  card.powerControllerIs(makePtr<PowerController>("PC0"));
  card.maxFanFailuresAllowedIs(2);
  card.standbyDomainIs("SD0", nullptr);
  card.mainPowerDomainIs("MPD", nullptr);
}

/// What a reactor of the replica does whenever it hears of the card: it changes `here`, and the
/// same in `expected`, the card that both ends should have at the end. A copy is made for each run.
using Reaction = std::function<void(Card& here, Card& expected)>;

/// One end of the link, which a test can connect anew.
struct Side {
  void connect(Connection::Options const& options) {
    link.reset();
    link = std::make_unique<Connection>(dir, options);
  }

  Ptr<Kel::Dir> dir = makePtr<Kel::Dir>("chassis");
  std::unique_ptr<Connection> link;
};

/// The source's output goes over in pieces of `pieceSize` bytes, and after each the replica flushes
/// and sends back all that it has. `onPiece` runs after each piece. False if the two do not come to
/// rest.
bool carry(Side& source, Side& replica, std::size_t pieceSize,
           std::function<void()> const& onPiece) {
  constexpr int kPieces = 100000;  // far more than the card takes
  int pieces = 0;
  // False if the replica's answers do not come to an end either.
  auto const answer = [&] {
    constexpr int kAnswers = 1000;  // far more than a piece asks for
    int answers = 0;
    for (replica.link->flush(); !replica.link->output().empty(); replica.link->flush()) {
      if (++answers > kAnswers) return false;
      source.link->receive(take(*replica.link));
    }
    return true;
  };
  while (!(source.link->idle() && replica.link->idle())) {
    for (source.link->flush(); !source.link->output().empty(); source.link->flush()) {
      if (++pieces > kPieces) return false;
      replica.link->receive(take(*source.link, pieceSize));
      onPiece();
      if (!answer()) return false;
    }
    if (!answer()) return false;
  }
  return true;
}

/// Runs a first sync, or a reconnect's, during which the replica's reactor hears every record of
/// the card and reacts. Returns every way in which the source and the replica differ from the card
/// that both should have, and what is not at rest.
std::string runFirstSync(Reaction reaction, Connection::Options const& options, bool reconnect,
                         std::size_t pieceSize) {
  Side source, replica;
  auto const card = selvanePcieFabriccardFactory("fabric");
  auto const expected = selvanePcieFabriccardFactory("fabric");
  fill(*card);
  fill(*expected);
  Ptr<Card> copy;
  Ptr<Listener> listener;
  // A reactor of the card can be registered only once the card is here.
  auto const watch = [&] {
    if (listener || !(copy = replica.dir->entity<Card>("fabric"))) return;
    listener = makePtr<Listener>(copy);
    listener->reaction = [&] { reaction(*copy, *expected); };
  };

  source.connect({});
  replica.connect(options);
  if (reconnect) {
    source.link->attach(card);
    if (!carry(source, replica, kAllBytes, [] {})) return "the first connection does not rest\n";
    card->smbusDel("S1");  // while the two are apart
    expected->smbusDel("S1");
    source.connect({});
    replica.connect(options);
    watch();
  }
  source.link->attach(card);
  std::string problems = carry(source, replica, pieceSize, watch) ? "" : "not at rest\n";

  if (!copy) return problems + "the replica has no card\n";
  if (std::string const lack = difference(*expected, *card); !lack.empty()) {
    problems += "source:\n" + lack;
  }
  if (std::string const lack = difference(*expected, *copy); !lack.empty()) {
    problems += "replica:\n" + lack;
  }
  if (!source.link->idle() || !replica.link->idle()) problems += "not idle\n";
  if (replica.dir->entry("fabric")->state() != EntryState::Synchronised) {
    problems += "not synchronised\n";
  }
  // A nondestructing pin would outlive its card.
  for (Card* const each : {card.get(), expected.get(), copy.get()}) {
    for (auto const& pin : each->fpgaCrcCriticalPin()) pin->isNondestructingIs(false);
  }
  return problems;
}

// The source's first records arrive in pieces of every size, so that the reactor changes the card
// at every point of its first sync.
TEST(WhatTheReceivingEndChangesDuringAFirstSync, StaysThereAndReachesThePeer) {
  std::vector<std::pair<char const*, Reaction>> const reactions{
      {"adds a member of each kind once",
       [done = false](Card& here, Card& expected) mutable {
         if (std::exchange(done, true)) return;
         for (Card* const card : {&here, &expected}) {
           card->mdioBusIs("R");
           card->fpgaCrcCriticalPinIs("R", makePtr<GpioPin>("RG"), "south");
           card->pciFpgaIs(makePtr<PciFpga>("R"));
           card->powerControllerIs(makePtr<PowerController>("R"));
         }
       }},
      // A collection waits for the end of the sync; a value that waited with it goes once.
      {"sets a value and adds a bus once",
       [done = false](Card& here, Card& expected) mutable {
         if (std::exchange(done, true)) return;
         for (Card* const card : {&here, &expected}) {
           card->maxFanFailuresAllowedIs(9);
           card->smbusIs("RS");
         }
       }},
      {"sets a value of each kind, a reference and a singleton once",
       [done = false](Card& here, Card& expected) mutable {
         if (std::exchange(done, true)) return;
         bool const hotpluggable = !here.zcmPciHotpluggable();
         for (Card* const card : {&here, &expected}) {
           card->maxFanFailuresAllowedIs(9);
           card->zcmPciHotpluggableIs(hotpluggable);
           card->pinPowerGoodIs(makePtr<GpioPin>("RP"));
           card->standbyDomainIs("RSD", nullptr);
         }
       }},
      {"deletes a member of each kind, and a singleton, once it has them",
       [deleted = std::set<std::string>()](Card& here, Card& expected) mutable {
         auto const once = [&](char const* what, bool has, auto const& del) {
           if (!has || !deleted.insert(what).second) return;
           del(here);
           del(expected);
         };
         once("M0", here.mdioBus("M0") != nullptr, [](Card& card) { card.mdioBusDel("M0"); });
         once("C", here.fpgaCrcCriticalPin("C") != nullptr,
              [](Card& card) { card.fpgaCrcCriticalPinDel("C"); });
         once("P0", here.pciFpga("P0") != nullptr, [](Card& card) { card.pciFpgaDel("P0"); });
         once("PC0", here.powerController("PC0") != nullptr,
              [](Card& card) { card.powerControllerDel("PC0"); });
         once("MPD", here.mainPowerDomain() != nullptr,
              [](Card& card) { card.mainPowerDomainDel(); });
       }},
      // On a reconnect, the sync deletes S1 as stale, and the reactor answers in that collection.
      // On a first connection S1 comes before the value, and nothing is answered.
      {"answers the deletion of a stale bus in its collection",
       [answered = false](Card& here, Card& expected) mutable {
         bool const s1IsGone = !here.smbus("S1") && here.maxFanFailuresAllowed() == 2;
         if (!s1IsGone || std::exchange(answered, true)) return;
         for (Card* const card : {&here, &expected}) {
           card->smbusIs("RS");
           card->smbusDel("S2");
         }
       }},
  };
  for (auto const& [reactionName, reaction] : reactions) {
    for (auto const& [modeName, options] : kModes) {
      for (bool const reconnect : {false, true}) {
        std::size_t sizes = 0, failed = 0;
        std::string first;
        for (std::size_t pieceSize = 1; pieceSize <= 400; pieceSize += 3, ++sizes) {
          std::string const problems = runFirstSync(reaction, options, reconnect, pieceSize);
          if (!problems.empty() && failed++ == 0) {
            first = "pieces of " + std::to_string(pieceSize) + ":\n" + problems;
          }
        }
        EXPECT_EQ(failed, 0U) << reactionName << ", " << modeName
                              << (reconnect ? ", reconnect" : ", first connection") << ": at "
                              << failed << " of " << sizes << " sizes, first with " << first;
      }
    }
  }
}

// What the receiving end sets in a pin of the card is as newer as what it sets in the card itself.
TEST(WhatTheReceivingEndSetsInAPinDuringAFirstSync, StaysThereAndReachesThePeer) {
  Reaction const setsTheFlag = [done = false](Card& here, Card& expected) mutable {
    auto const pin = here.fpgaCrcCriticalPin("C");
    if (!pin || std::exchange(done, true)) return;
    bool const flag = !pin->isNondestructing();
    pin->isNondestructingIs(flag);
    expected.fpgaCrcCriticalPin("C")->isNondestructingIs(flag);
  };
  for (auto const& [modeName, options] : kModes) {
    // On a reconnect the GPIO pin comes as a new object, and the FPGA pin built on it is made anew.
    for (bool const reconnect : {false, true}) {
      std::size_t sizes = 0, failed = 0;
      std::string first;
      for (std::size_t pieceSize = 1; pieceSize <= 400; pieceSize += 3, ++sizes) {
        std::string const problems = runFirstSync(setsTheFlag, options, reconnect, pieceSize);
        if (!problems.empty() && failed++ == 0) {
          first = "pieces of " + std::to_string(pieceSize) + ":\n" + problems;
        }
      }
      EXPECT_EQ(failed, 0U) << modeName << (reconnect ? ", reconnect" : ", first connection")
                            << ": at " << failed << " of " << sizes << " sizes, first with "
                            << first;
    }
  }
}

/// A card goes from a source through a relay to a replica. The relay passes it on as soon as it
/// has it, while the source's bytes still arrive `pieceSize` at a time; `reaction` changes the
/// replica, from when its entry is no longer `Local` until it returns true. Returns how the three
/// differ from the card that they should all have, and whether the replica's entry said
/// synchronised without all of it.
std::string runThroughARelay(std::function<bool(Card& here, Card& expected)> const& reaction,
                             Connection::Options const& options, std::size_t pieceSize) {
  Side source, relay{makePtr<Kel::Dir>("relay"), nullptr}, relayDown{relay.dir, nullptr}, replica;
  auto const card = selvanePcieFabriccardFactory("fabric");
  auto const expected = selvanePcieFabriccardFactory("fabric");
  fill(*card);
  fill(*expected);
  source.connect({});
  relay.connect({});
  relayDown.connect(options);
  replica.connect(options);
  source.link->attach(card);

  std::string problems;
  bool passedOn = false, reacted = false, wasSynchronised = false;
  auto const move = [](Connection& from, Connection& to, std::size_t size) {
    from.flush();
    if (from.output().empty()) return false;
    to.receive(take(from, size));
    return true;
  };
  for (int round = 0; round < 100000; ++round) {
    bool moved = move(*source.link, *relay.link, pieceSize);
    if (auto const copy = relay.dir->entity<Card>("fabric"); copy && !passedOn) {
      relayDown.link->attach(copy);
      passedOn = true;
    }
    moved |= move(*relayDown.link, *replica.link, kAllBytes);
    auto const replicaCopy = replica.dir->entity<Card>("fabric");
    auto const entry = replica.dir->entry("fabric");
    if (replicaCopy && entry && entry->state() != EntryState::Local && !reacted) {
      reacted = reaction(*replicaCopy, *expected);
    }
    if (entry && entry->synchronised() && !wasSynchronised) {
      wasSynchronised = true;
      if (std::string const lack = difference(*expected, *replicaCopy); !lack.empty()) {
        problems += "synchronised without:\n" + lack;
      }
    }
    moved |= move(*replica.link, *relayDown.link, kAllBytes);
    moved |= move(*relay.link, *source.link, kAllBytes);
    if (!moved && source.link->idle() && relay.link->idle() && relayDown.link->idle() &&
        replica.link->idle()) {
      break;
    }
  }
  auto const relayCopy = relay.dir->entity<Card>("fabric");
  auto const replicaCopy = replica.dir->entity<Card>("fabric");
  if (!relayCopy || !replicaCopy) return problems + "a copy is missing\n";
  for (auto const& [name, copy] : {std::pair<char const*, Card const*>{"source", card.get()},
                                   {"relay", relayCopy.get()},
                                   {"replica", replicaCopy.get()}}) {
    if (std::string const lack = difference(*expected, *copy); !lack.empty()) {
      problems += std::string(name) + ":\n" + lack;
    }
  }
  if (!replica.dir->entry("fabric")->synchronised()) problems += "not synchronised\n";
  return problems;
}

// A relay's peer is synchronised only once the relay is, and what it changes meanwhile is newer
// than what the relay passes on.
TEST(AFirstSyncThroughARelay, EndsWithTheRelaysOwnAndKeepsWhatThePeerChanged) {
  // Each changes the replica once, and returns whether it has.
  using Change = std::function<bool(Card & here, Card & expected)>;
  std::vector<std::pair<char const*, Change>> const reactions{
      {"does nothing", [](Card&, Card&) { return true; }},
      {"sets a value",
       [](Card& here, Card& expected) {
         for (Card* const card : {&here, &expected}) card->maxFanFailuresAllowedIs(9);
         return true;
       }},
      {"adds a bus",
       [](Card& here, Card& expected) {
         for (Card* const card : {&here, &expected}) card->smbusIs("RS");
         return true;
       }},
      {"deletes a bus once it has it",
       [](Card& here, Card& expected) {
         if (!here.smbus("S2")) return false;
         for (Card* const card : {&here, &expected}) card->smbusDel("S2");
         return true;
       }},
  };
  std::vector<std::pair<char const*, Connection::Options>> const modes{
      {"sends at once", {}},
      {"writer decides, deferred", {.writerDecides = true, .forcedDeferral = true}},
  };
  for (auto const& [reactionName, reaction] : reactions) {
    for (auto const& [modeName, options] : modes) {
      std::size_t sizes = 0, failed = 0;
      std::string first;
      for (std::size_t pieceSize = 1; pieceSize <= 400; pieceSize += 5, ++sizes) {
        std::string const problems = runThroughARelay(reaction, options, pieceSize);
        if (!problems.empty() && failed++ == 0) {
          first = "pieces of " + std::to_string(pieceSize) + ":\n" + problems;
        }
      }
      EXPECT_EQ(failed, 0U) << reactionName << ", " << modeName << ": at " << failed << " of "
                            << sizes << " sizes, first with " << first;
    }
  }
}

// The relay makes its standby domain anew, as the source did, and a reactor there flushes the link
// below while the old domain is being deleted. The relay's other connections defer the domain
// meanwhile, so the pass of that flush, wherever the first sync below has reached, does not end
// the peer's first sync without it.
TEST(AFirstSyncThroughARelay, WaitsForAChildThatTheRelayMakesAnewWhileAReactorFlushes) {
  std::size_t failed = 0;
  std::string first;
  constexpr std::size_t kCuts = 40;  // more records than the card takes
  for (std::size_t cut = 0; cut < kCuts; ++cut) {
    Side source, relay, relayDown, replica;
    auto const card = selvanePcieFabriccardFactory("fabric");
    fill(*card);
    // The source's deletion and its new domain go as one record, which the relay takes for a
    // namesake.
    source.connect({.writerDecides = true, .forcedDeferral = true});
    relay.connect({});
    relayDown.connect({.outputCapacity = 1});
    replica.connect({});
    source.link->attach(card);
    ASSERT_TRUE(carry(source, relay, kAllBytes, [] {}));
    auto const copy = Kel::validPtr(relay.dir->entity<Card>("fabric"));
    relayDown.link->attach(copy);
    for (std::size_t record = 0; record < cut; ++record) {
      relayDown.link->flush();
      replica.link->receive(take(*relayDown.link));
    }

    Listener listener(copy);
    bool flushed = false;
    listener.reaction = [&] {
      if (!std::exchange(flushed, true)) relayDown.link->flush();
    };
    card->standbyDomainDel();
    card->standbyDomainIs("SD0", nullptr);
    ASSERT_TRUE(carry(source, relay, kAllBytes, [] {}));
    ASSERT_TRUE(flushed);
    listener.reaction = nullptr;

    std::string lack = "never synchronised";
    ASSERT_TRUE(carry(relayDown, replica, kAllBytes, [&] {
      auto const entry = replica.dir->entry("fabric");
      if (entry && entry->synchronised() && lack == "never synchronised") {
        lack = difference(*card, *replica.dir->entity<Card>("fabric"));
      }
    }));
    if (!lack.empty() && failed++ == 0) first = "after " + std::to_string(cut) + ":\n" + lack;
    for (auto const& pin : card->fpgaCrcCriticalPin()) pin->isNondestructingIs(false);
  }
  EXPECT_EQ(failed, 0U) << "at " << failed << " of " << kCuts << " cuts, first " << first;
}

// A relay's own upstream link breaks and is made again, and the source attaches the card again. The
// replica below the relay hears that its copy is being brought up to date again, and what it
// changes from then on is newer than what the relay passes on of the new sync: all three keep it.
TEST(AFirstSyncThatARelayTakesAgain, KeepsWhatThePeerChangesOnceItHearsOfIt) {
  using Change = void (*)(Card& card);
  std::vector<std::pair<char const*, Change>> const changes{
      {"deletes controller PC0", [](Card& card) { card.powerControllerDel("PC0"); }},
      {"points pinPowerGood at a new pin",
       [](Card& card) { card.pinPowerGoodIs(makePtr<GpioPin>("G2")); }},
      {"deletes pciFpga P0", [](Card& card) { card.pciFpgaDel("P0"); }},
      {"deletes pin C", [](Card& card) { card.fpgaCrcCriticalPinDel("C"); }},
      {"adds a bus", [](Card& card) { card.smbusIs("RS"); }},
      {"sets a value", [](Card& card) { card.maxFanFailuresAllowedIs(9); }},
  };
  for (auto const& [changeName, change] : changes) {
    for (auto const& [modeName, options] : kModes) {
      SCOPED_TRACE(std::string(changeName) + ", " + modeName);
      Side source, relay{makePtr<Kel::Dir>("relay"), nullptr}, relayDown{relay.dir, nullptr},
          replica;
      auto const card = selvanePcieFabriccardFactory("fabric");
      auto const expected = selvanePcieFabriccardFactory("fabric");
      for (Card* const each : {card.get(), expected.get()}) {
        fill(*each);
        each->pinPowerGoodIs(makePtr<GpioPin>("G1"));
      }
      change(*expected);
      source.connect({});
      relay.connect({});
      relayDown.connect(options);
      replica.connect(options);
      source.link->attach(card);
      ASSERT_TRUE(carry(source, relay, kAllBytes, [] {}));
      relayDown.link->attach(Kel::validPtr(relay.dir->entity<Card>("fabric")));
      ASSERT_TRUE(carry(relayDown, replica, kAllBytes, [] {}));
      auto const copy = Kel::validPtr(replica.dir->entity<Card>("fabric"));
      ASSERT_TRUE(replica.dir->entry("fabric")->synchronised());

      source.connect({});
      relay.connect({});
      source.link->attach(card);
      bool changed = false;
      Change const changeOfThePeer = change;  // A lambda cannot take a structured binding.
      // The source's bytes reach the relay 13 at a time; the replica writes once it has heard.
      ASSERT_TRUE(carry(source, relay, 13, [&] {
        for (relayDown.link->flush(); !relayDown.link->output().empty(); relayDown.link->flush()) {
          replica.link->receive(take(*relayDown.link));
        }
        if (!changed && !replica.dir->entry("fabric")->synchronised()) {
          changeOfThePeer(*copy);
          changed = true;
        }
      }));
      ASSERT_TRUE(carry(relayDown, replica, kAllBytes, [] {}));
      ASSERT_TRUE(carry(source, relay, kAllBytes, [] {}));
      EXPECT_TRUE(changed) << "the replica never heard that its copy was being brought up to date";
      EXPECT_EQ(difference(*expected, *card), "") << "at the source";
      EXPECT_EQ(difference(*expected, *relay.dir->entity<Card>("fabric")), "") << "at the relay";
      EXPECT_EQ(difference(*expected, *copy), "") << "at the replica";
      EXPECT_TRUE(replica.dir->entry("fabric")->synchronised());
      for (Card* const each : {card.get(), expected.get(), copy.get()}) {
        for (auto const& pin : each->fpgaCrcCriticalPin()) pin->isNondestructingIs(false);
      }
    }
  }
}

// The relay starts afresh, with an empty directory, and passes the card on as soon as it appears,
// to a replica that kept its copy. Its platform has the adapter write what waits, or announce the
// children again, at any time. What the relay has not heard of yet is no deletion: at no point does
// the replica lack what the source holds.
TEST(ARelayThatStartsAfresh, PassesOnItsNewCopyWithoutDeletingWhatThePeerKept) {
  using Nudge = void (*)(Kel::StreamAdapter& adapter);
  std::vector<std::pair<char const*, Nudge>> const nudges{
      {"writes what waits from the pins on",
       [](Kel::StreamAdapter& adapter) { adapter.handleAttrFlowOut(406); }},
      {"announces the children again",
       [](Kel::StreamAdapter& adapter) { adapter.kelInstantiateSerialize(); }},
  };
  for (auto const& [nudgeName, nudge] : nudges) {
    for (auto const& [modeName, options] : kModes) {
      SCOPED_TRACE(std::string(nudgeName) + ", " + modeName);
      Side source, relay{makePtr<Kel::Dir>("relay"), nullptr}, relayDown{relay.dir, nullptr},
          replica;
      auto const card = selvanePcieFabriccardFactory("fabric");
      fill(*card);
      source.connect({});
      relay.connect({});
      relayDown.connect(options);
      replica.connect(options);
      source.link->attach(card);
      ASSERT_TRUE(carry(source, relay, kAllBytes, [] {}));
      relayDown.link->attach(Kel::validPtr(relay.dir->entity<Card>("fabric")));
      ASSERT_TRUE(carry(relayDown, replica, kAllBytes, [] {}));
      auto const copy = Kel::validPtr(replica.dir->entity<Card>("fabric"));

      relay.dir = relayDown.dir = makePtr<Kel::Dir>("relay");
      source.connect({});
      relay.connect({});
      relayDown.connect(options);
      replica.connect(options);
      source.link->attach(card);
      std::string lacked;
      Nudge const nudgeOfThePlatform = nudge;  // A lambda cannot take a structured binding.
      ASSERT_TRUE(carry(source, relay, 13, [&] {
        auto const fresh = relay.dir->entity<Card>("fabric");
        if (!fresh) return;
        if (!fresh->kelNboAttrLogSa(relayDown.link->out())) relayDown.link->attach(fresh);
        nudgeOfThePlatform(*fresh->kelNboAttrLogSa(relayDown.link->out()));
        for (relayDown.link->flush(); !relayDown.link->output().empty(); relayDown.link->flush()) {
          replica.link->receive(take(*relayDown.link));
          std::string const lack = difference(*card, *copy);
          if (lacked.empty() && lack.find("< ") != std::string::npos) lacked = lack;
        }
      }));
      ASSERT_TRUE(carry(relayDown, replica, kAllBytes, [] {}));
      EXPECT_EQ(lacked, "");
      EXPECT_EQ(difference(*card, *copy), "");
      for (Card* const each : {card.get(), copy.get()}) {
        for (auto const& pin : each->fpgaCrcCriticalPin()) pin->isNondestructingIs(false);
      }
    }
  }
}

// The replica's end is the one writer. What it changes in its kept replica while the link is down,
// or once the new link is made but before the source has announced the card again, is newer than
// the source's next first sync: both ends keep it.
TEST(WhatTheOneWriterChangedWhileItsLinkWasDown, StaysAtBothEndsOnceTheLinkHeals) {
  using Change = void (*)(Card& card);
  std::vector<std::pair<char const*, Change>> const changes{
      {"sets a value", [](Card& card) { card.maxFanFailuresAllowedIs(9); }},
      {"adds a bus", [](Card& card) { card.smbusIs("RS"); }},
      {"deletes a bus", [](Card& card) { card.smbusDel("S2"); }},
      {"makes a power domain", [](Card& card) { card.standbyDomainIs("RSD", nullptr); }},
      {"points a reference elsewhere",
       [](Card& card) { card.powerControllerIs(makePtr<PowerController>("PC1")); }},
  };
  for (auto const& [changeName, change] : changes) {
    for (auto const& [modeName, options] : kModes) {
      for (bool const apart : {true, false}) {
        SCOPED_TRACE(std::string(changeName) + ", " + modeName +
                     (apart ? ", while apart" : ", before the announcement"));
        Side source, replica;
        auto const card = selvanePcieFabriccardFactory("fabric");
        auto const expected = selvanePcieFabriccardFactory("fabric");
        fill(*card);
        fill(*expected);
        change(*expected);
        source.connect({});
        replica.connect(options);
        source.link->attach(card);
        ASSERT_TRUE(carry(source, replica, kAllBytes, [] {}));
        auto const copy = Kel::validPtr(replica.dir->entity<Card>("fabric"));

        source.link.reset();
        replica.link.reset();
        if (apart) change(*copy);
        source.connect({});
        replica.connect(options);
        if (!apart) change(*copy);
        source.link->attach(card);
        ASSERT_TRUE(carry(source, replica, kAllBytes, [] {}));
        EXPECT_EQ(difference(*expected, *card), "") << "at the source";
        EXPECT_EQ(difference(*expected, *copy), "") << "at the writer";
        EXPECT_EQ(replica.dir->entry("fabric")->state(), EntryState::Synchronised);
      }
    }
  }
}

// The replica's end was the writer, and changed more at once than its notes have room for. Once all
// of it has left, the source is the one writer, and changes the card while the link is down: the
// next first sync owes the source's change to neither end, whether or not the replica's end
// noticed that the link broke.
TEST(WhatAFormerWriterSentBeforeTheLinkBroke, IsNoChangeOfTheNextFirstSync) {
  using Change = void (*)(Card& card);
  std::vector<std::pair<char const*, Change>> const changes{
      {"sets a value", [](Card& card) { card.maxFanFailuresAllowedIs(9); }},
      {"deletes a bus", [](Card& card) { card.smbusDel("S2"); }},
  };
  for (auto const& [changeName, change] : changes) {
    for (auto const& [modeName, options] : kModes) {
      for (bool const noticed : {true, false}) {
        SCOPED_TRACE(std::string(changeName) + ", " + modeName +
                     (noticed ? "" : ", the replica's end does not notice the break"));
        Side source, replica;
        auto const card = selvanePcieFabriccardFactory("fabric");
        auto const expected = selvanePcieFabriccardFactory("fabric");
        fill(*card);
        fill(*expected);
        source.connect({});
        replica.connect(options);
        source.link->attach(card);
        ASSERT_TRUE(carry(source, replica, kAllBytes, [] {}));
        auto const copy = Kel::validPtr(replica.dir->entity<Card>("fabric"));
        for (int i = 0; i < 100; ++i) {
          copy->smbusIs("R" + std::to_string(i));
          copy->smbusDel("R" + std::to_string(i));
        }
        ASSERT_TRUE(carry(source, replica, kAllBytes, [] {}));

        source.link.reset();
        // Until the new connection brings the card, the old one is open there.
        auto const broken = noticed ? nullptr : std::move(replica.link);
        replica.link.reset();
        change(*card);
        change(*expected);
        source.connect({});
        replica.connect(options);
        source.link->attach(card);
        ASSERT_TRUE(carry(source, replica, kAllBytes, [] {}));
        EXPECT_EQ(difference(*expected, *card), "") << "at the writer";
        EXPECT_EQ(difference(*expected, *copy), "") << "at the replica";
      }
    }
  }
}

// The replica's end is the one writer, and makes pin C anew on another GPIO pin, which gives it the
// default flag. The link breaks after any byte of what that writes: the pin stays as the writer
// made it, flag and all, at both ends once the source attaches the card again.
TEST(APinThatTheWriterMakesAnewJustBeforeTheLinkBreaks, KeepsItsOwnAttributesAtBothEnds) {
  for (auto const& [modeName, options] : kModes) {
    std::size_t failed = 0, cuts = 0;
    std::string first;
    for (std::size_t cut = 0;; ++cut, ++cuts) {
      Side source, replica;
      auto const card = selvanePcieFabriccardFactory("fabric");
      fill(*card);
      card->fpgaCrcCriticalPin("C")->isNondestructingIs(true);
      source.connect({});
      replica.connect(options);
      source.link->attach(card);
      ASSERT_TRUE(carry(source, replica, kAllBytes, [] {}));
      auto const copy = Kel::validPtr(replica.dir->entity<Card>("fabric"));
      // A nondestructing pin would outlive its card.
      std::vector<Ptr<FpgaPin>> pins{card->fpgaCrcCriticalPin("C"), copy->fpgaCrcCriticalPin("C")};
      copy->fpgaCrcCriticalPinDel("C");
      copy->fpgaCrcCriticalPinIs("C", makePtr<GpioPin>("G2"), "north");

      std::size_t sent = 0;
      for (replica.link->flush(); sent < cut && !replica.link->output().empty();
           replica.link->flush(), ++sent) {
        source.link->receive(take(*replica.link, 1));
      }
      bool const allSent = sent < cut;
      pins.push_back(card->fpgaCrcCriticalPin("C"));
      source.connect({});
      replica.connect(options);
      source.link->attach(card);
      ASSERT_TRUE(carry(source, replica, kAllBytes, [] {}));
      std::string problems;
      for (auto const& [end, each] :
           {std::pair<char const*, Card*>{"source", card.get()}, {"replica", copy.get()}}) {
        auto const pin = each->fpgaCrcCriticalPin("C");
        if (!pin || !pin->gpioPin() || pin->gpioPin()->name().str() != "G2" ||
            pin->isNondestructing()) {
          problems += std::string(end) + " has " + (pin ? "another pin C" : "no pin C") + "\n";
        }
      }
      if (!problems.empty() && failed++ == 0) {
        first = "cut after " + std::to_string(cut) + " bytes:\n" + problems;
      }
      for (Card* const each : {card.get(), copy.get()}) {
        for (auto const& pin : each->fpgaCrcCriticalPin()) pins.push_back(pin);
      }
      for (auto const& pin : pins) {
        if (pin) pin->isNondestructingIs(false);
      }
      if (allSent) break;
    }
    EXPECT_EQ(failed, 0U) << modeName << ": at " << failed << " of " << cuts << " cuts, first "
                          << first;
  }
}

// The card refers to several GPIO pins of one name, which nothing on the wire tells apart, and its
// FPGA pins are built on them. On a reconnect the replica takes its kept ones again in the order of
// the new announcements, which is not the order in which the old connection learnt of them: each
// pin stays as it is, whichever look-alike it was built on.
TEST(AReconnect, KeepsTheFpgaPinsBuiltOnLookAlikes) {
  for (auto const& [modeName, options] : kModes) {
    SCOPED_TRACE(modeName);
    Side source, replica;
    auto const card = selvanePcieFabriccardFactory("fabric");
    std::vector<Ptr<GpioPin>> const lookAlikes{makePtr<GpioPin>("G"), makePtr<GpioPin>("G"),
                                               makePtr<GpioPin>("G")};
    card->fpgaCrcCriticalPinIs("C", lookAlikes[1], "north");
    card->fpgaCrcCriticalPinIs("D", lookAlikes[2], "south");
    source.connect({});
    replica.connect(options);
    source.link->attach(card);
    ASSERT_TRUE(carry(source, replica, kAllBytes, [] {}));
    card->pinPowerGoodIs(lookAlikes[0]);  // announced before the pins on the next connection
    ASSERT_TRUE(carry(source, replica, kAllBytes, [] {}));
    auto const copy = Kel::validPtr(replica.dir->entity<Card>("fabric"));
    std::vector<Ptr<FpgaPin>> const pins{copy->fpgaCrcCriticalPin("C"),
                                         copy->fpgaCrcCriticalPin("D")};

    source.connect({});
    replica.connect(options);
    source.link->attach(card);
    ASSERT_TRUE(carry(source, replica, kAllBytes, [] {}));
    EXPECT_EQ(difference(*card, *copy), "");
    EXPECT_EQ(copy->fpgaCrcCriticalPin("C"), pins[0]) << "pin C was made anew";
    EXPECT_EQ(copy->fpgaCrcCriticalPin("D"), pins[1]) << "pin D was made anew";
  }
}

// A reconnect's first sync makes the replica's pin C anew, on another FPGA, and a reactor there
// answers the deletion. What it says of C is newer than the record, and both ends keep to it.
TEST(WhatTheReceivingEndSaysOfAPinThatTheSyncMakesAnew, HasTheLastWordAtBothEnds) {
  struct Answer {
    char const* name;
    void (*of)(Card& card);
  };
  std::vector<Answer> const answers{
      {"tells the peer what it holds", [](Card& card) { card.fpgaCrcCriticalPinNotify("C"); }},
      {"makes one of its own",
       [](Card& card) { card.fpgaCrcCriticalPinIs("C", makePtr<GpioPin>("mine"), "mine"); }},
  };
  std::vector<std::pair<char const*, Connection::Options>> const modes{
      {"sends at once", {}},
      {"writer decides, deferred", {.writerDecides = true, .forcedDeferral = true}},
  };
  for (Answer const& answer : answers) {
    for (auto const& [modeName, options] : modes) {
      SCOPED_TRACE(std::string(answer.name) + ", " + modeName);
      Side source, replica;
      auto const card = selvanePcieFabriccardFactory("fabric");
      fill(*card);
      source.connect({});
      replica.connect(options);
      source.link->attach(card);
      ASSERT_TRUE(carry(source, replica, kAllBytes, [] {}));
      auto const copy = Kel::validPtr(replica.dir->entity<Card>("fabric"));
      card->fpgaCrcCriticalPinDel("C");  // while the two are apart
      card->fpgaCrcCriticalPinIs("C", nullptr, "south");

      source.connect({});
      replica.connect(options);
      bool answered = false;
      Listener listener(copy);
      listener.reaction = [&] {
        if (!copy->fpgaCrcCriticalPin("C") && !std::exchange(answered, true)) answer.of(*copy);
      };
      source.link->attach(card);
      ASSERT_TRUE(carry(source, replica, kAllBytes, [] {}));
      EXPECT_TRUE(answered);
      EXPECT_EQ(difference(*card, *copy), "");
      EXPECT_EQ(replica.dir->entry("fabric")->state(), EntryState::Synchronised);
    }
  }
}

// A sync mode reaches the adapters of the card on every connection that has it under that id. Of
// another connection, whose first sync broke off, it leaves the first sync of this one ended.
TEST(AnotherConnectionsFirstSync, LeavesThisOnesMarkersWhole) {
  using Change = std::function<void(Card & card)>;
  std::vector<std::tuple<char const*, Change, Change>> const rows{
      {"owned member", [](Card& card) { card.mdioBusIs("X"); },
       [](Card& card) { card.mdioBusDel("X"); }},
      {"referenced member", [](Card& card) { card.pciFpgaIs(makePtr<PciFpga>("X")); },
       [](Card& card) { card.pciFpgaDel("X"); }},
  };
  for (auto const& [name, add, del] : rows) {
    SCOPED_TRACE(name);
    Side source, replica;
    auto const card = selvanePcieFabriccardFactory("fabric");
    fill(*card);
    // The source sends a collection whole, with its markers, when it deletes a member.
    source.connect({.writerDecides = true, .forcedDeferral = true});
    replica.connect({});
    source.link->attach(card);
    ASSERT_TRUE(carry(source, replica, kAllBytes, [] {}));
    auto const copy = Kel::validPtr(replica.dir->entity<Card>("fabric"));
    {
      // Its peer knows the card under the same id, as a relay would.
      Side other{replica.dir, nullptr};
      other.connect({});
      std::uint64_t const id = copy->kelNboAttrLogSa(replica.link->out())->entityId().value();
      other.link->receive(attachment(id, "Inventory::SelvanePcieFabriccard", "fabric") +
                          syncMode(id, kSynchronising));
    }

    add(*copy);  // The replica writes, and then the source.
    ASSERT_TRUE(carry(source, replica, kAllBytes, [] {}));
    del(*card);
    ASSERT_TRUE(carry(source, replica, kAllBytes, [] {}));
    EXPECT_EQ(difference(*card, *copy), "");
  }
}

// Of another connection, a whole first sync of the card under that id leaves this one's going on.
TEST(AnotherConnectionsFirstSync, LeavesThisOnesNotesOfWhatThisEndChanged) {
  Side source, replica;
  auto const card = selvanePcieFabriccardFactory("fabric");
  fill(*card);
  source.connect({});
  replica.connect({});
  Side other{replica.dir, nullptr};
  other.connect({});
  bool changed = false;
  source.link->attach(card);
  ASSERT_TRUE(carry(source, replica, 1, [&] {
    auto const copy = replica.dir->entity<Card>("fabric");
    if (!copy || std::exchange(changed, true)) return;
    copy->maxFanFailuresAllowedIs(9);  // The source's record of it is still to come.
    std::uint64_t const id = copy->kelNboAttrLogSa(replica.link->out())->entityId().value();
    other.link->receive(attachment(id, "Inventory::SelvanePcieFabriccard", "fabric") +
                        syncMode(id, kSynchronising) + syncMode(id, kSynchronised));
  }));
  auto const copy = Kel::validPtr(replica.dir->entity<Card>("fabric"));
  EXPECT_EQ(copy->maxFanFailuresAllowed(), 9);
  EXPECT_EQ(difference(*card, *copy), "");
}

}  // namespace
}  // namespace Testing
