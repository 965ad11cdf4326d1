// The state adapters of owned children.
#include "Link.h"

#include <kel/attrlog/Demuxer.h>
#include <support/Records.h>

#include <cstring>

namespace Testing {
namespace {

using Sa = Card::KelNboAttrLogSa;

// The constructor synchronises the card, so a test starts with an adapter on `link` and nothing
// else.
class Children : public testing::Test {
 protected:
  Children() {
    link.sync(card);
    adapter = link.adapter(card);
  }

  // Goes through the type descriptor, which finds the attribute by its name, and not through the
  // adapter's typed operations. Both ways have to bind and announce a child alike, which is why
  // several tests run both.
  static void announce(Ptr<Kel::Entity> const& parent, char const* attribute,
                       Ptr<Kel::Entity> const& child, Link& on) {
    Kel::KelType const* const type = parent->fwkType();
    type->childAttrLogIs(type->attrScope().attr(Kel::Name(attribute)), child, on.out());
  }
  void announce(char const* attribute, Ptr<Kel::Entity> const& child, Link& on) {
    announce(card, attribute, child, on);
  }

  Ptr<Card> const card = makePtr<Card>("card");
  Link link;
  Ptr<Sa> adapter;
};

// A card of another class is named "card" too, on a link of its own where it has been synchronised.
TEST_F(Children, EachKindIsAnnouncedAndTakenOffByItsOwnOperations) {
  // Takes the three operations of one kind of child as member pointers, so that all kinds go
  // through the same steps.
  auto const check = [](Link& link, auto const& parent, char const* name, std::string const& line,
                        auto const& child, auto create, auto find, auto detach) {
    SCOPED_TRACE(name);
    auto const adapter = link.adapter(parent);
    auto const channel = makePtr<Kel::MsgChannel::Constrainer::KelEntry>();
    auto const made =
        ((*adapter).*create)(Bits::of(Bits::Private1), child, 2, nullptr, channel.get());
    EXPECT_EQ(made, link.adapter(child));
    EXPECT_TRUE(made->kel_bitSet().bit(Bits::Private1));
    EXPECT_EQ(made->syncMode(), Sa::SyncMode::Synchronising);
    EXPECT_EQ(made->msgChannel(), channel.get());
    // A child that is already bound keeps its adapter and its mode, but is announced again, hence
    // two equal lines.
    EXPECT_EQ(((*adapter).*create)({}, child, 1, nullptr, nullptr), made);
    EXPECT_LINES(link.take(), line, line);

    ((*adapter).*create)(Bits::of(Bits::AnnounceOnce), child, 1, nullptr, nullptr);
    // After the call with AnnounceOnce the finder gives nothing, yet `detach` still returns the
    // adapter. A second detach and one of null give null, and no further line is written.
    EXPECT_FALSE(((*adapter).*find)(child));
    EXPECT_EQ(((*adapter).*detach)(child), made);
    EXPECT_FALSE(made->nboAttrLogOut());
    EXPECT_FALSE(((*adapter).*detach)(child));
    EXPECT_FALSE(((*adapter).*detach)(nullptr));
    EXPECT_LINES(link.drain());

    // After detaching, the descriptor has to bind the child anew, since its old adapter has lost
    // its output.
    announce(parent, name, child, link);
    EXPECT_TRUE(link.adapter(child));
    EXPECT_LINES(link.take(), line);
    link.drain();
  };
  // The `new` functions write no line themselves, so the lines counted in `check` come from the
  // operations under test.
  check(link, card, "smbus", "258 k", card->newSmbus("k"), &Sa::smbusNboAttrLogAdapterIs,
        &Sa::smbusNboAttrLogAdapter, &Sa::smbusNboAttrLogAdapterDel);
  check(link, card, "mdioBus", "259 k", card->newMdioBus("k"), &Sa::mdioBusNboAttrLogAdapterIs,
        &Sa::mdioBusNboAttrLogAdapter, &Sa::mdioBusNboAttrLogAdapterDel);
  check(link, card, "standbyDomain", "386 k", card->newStandbyDomain("k", nullptr),
        &Sa::standbyDomainNboAttrLogAdapterIs, &Sa::standbyDomainNboAttrLogAdapter,
        &Sa::standbyDomainNboAttrLogAdapterDel);
  check(link, card, "daughterDomain", "387 k", card->newDaughterDomain("k", nullptr),
        &Sa::daughterDomainNboAttrLogAdapterIs, &Sa::daughterDomainNboAttrLogAdapter,
        &Sa::daughterDomainNboAttrLogAdapterDel);
  check(link, card, "mainPowerDomain", "388 k", card->newMainPowerDomain("k", nullptr),
        &Sa::mainPowerDomainNboAttrLogAdapterIs, &Sa::mainPowerDomainNboAttrLogAdapter,
        &Sa::mainPowerDomainNboAttrLogAdapterDel);
  check(link, card, "fpgaCrcCriticalPin", "406 k",
        card->newFpgaCrcCriticalPin("k", nullptr, "fpga"),
        &Sa::fpgaCrcCriticalPinNboAttrLogAdapterIs, &Sa::fpgaCrcCriticalPinNboAttrLogAdapter,
        &Sa::fpgaCrcCriticalPinNboAttrLogAdapterDel);
}

TEST_F(Children, TheDescriptorRefusesAChildThatItCannotAnnounce) {
  auto const bus = card->newSmbus("bus");
  Link other;
  // Four ways to fail: the card has no adapter on that link, the bus is not the card's, it belongs
  // to another attribute, or the attribute has no owned children. Each must throw before anything
  // is written or bound.
  EXPECT_THROW(announce("smbus", bus, other), Kel::RangeException);
  EXPECT_THROW(announce("smbus", makePtr<Smbus::Bus>("stray"), link), Kel::RangeException);
  EXPECT_THROW(announce("mdioBus", bus, link), Kel::RangeException);
  EXPECT_THROW(announce("pinPowerGood", bus, link), Kel::RangeException);
  EXPECT_TRUE(link.idle() && other.idle());
}

TEST_F(Children, InheritTheOptionsButNotWhatTheParentIsDoing) {
  // The first mask clears the bits 4, 5 and 10 to 13, the second clears 20, 21, 22, 24 and 26.
  EXPECT_EQ(childFlagMask().value(), 0xffffc3cfU);
  EXPECT_EQ(Bits::notificationBitMask().value(), 0xfa8fffffU);

  // A child made by its setter takes over 3, 9, 20, 26 and 27. It loses 10, 11 and 12 through the
  // child mask, and also 21, 22 and 24, which that mask would let pass.
  adapter->kel_bitSetIs(Bits::of(3, 9, 10, 11, 12, 20, 21, 22, 24, 26, 27));
  EXPECT_EQ(link.adapter(card->smbusIs("written"))->kel_bitSet().value(),
            Bits::of(3, 9, 20, 26, 27).value());
  // The descriptor's way differs: 11 and 12 are kept here and 20 is dropped, so the two results
  // must not be merged into one expectation.
  auto const hooked = card->newSmbus("hooked");
  announce("smbus", hooked, link);
  EXPECT_EQ(link.adapter(hooked)->kel_bitSet().value(), Bits::of(3, 9, 11, 12, 26, 27).value());
}

TEST_F(Children, AnFpgaPinFollowsItsGpioPinAndSendsItsOwnAttribute) {
  card->fpgaCrcCriticalPinIs("pin", makePtr<GpioPin>("gpio"), "fpga");
  // The GPIO pin comes first because the record of the FPGA pin refers to it, and the pin's own
  // attribute comes last because the peer must have the pin by then.
  EXPECT_LINES(link.drain(), "orphan gpio", "406 pin", "pin: 6=00");
}

TEST_F(Children, AnFpgaPinThatThePeerMakesAnewGetsItsAttributeAgain) {
  auto const gpioPin = makePtr<GpioPin>("gpio");
  auto const pin = card->fpgaCrcCriticalPinIs("pin", gpioPin, "fpga");
  // A value other than the default. A new object at the peer shows it only if the attribute is
  // really sent again.
  pin->isNondestructingIs(true);
  for (bool const byDescriptor : {false, true}) {
    link.sync(gpioPin);
    link.detach(gpioPin);  // The next record that names it makes a new object at the peer.
    link.drain();
    auto const old = link.replica()->fpgaCrcCriticalPin("pin");

    if (byDescriptor) {
      announce("fpgaCrcCriticalPin", pin, link);
    } else {
      card->fpgaCrcCriticalPinNotify("pin");
    }
    link.drain();
    auto const fresh = link.replica()->fpgaCrcCriticalPin("pin");
    EXPECT_NE(fresh, old);
    EXPECT_TRUE(fresh->isNondestructing()) << byDescriptor;
    old->isNondestructingIs(false);
  }
  pin->isNondestructingIs(false);
  link.drain();
}

TEST_F(Children, OneThatIsAnnouncedOnlyOnceStillFollowsWhenItsParentIsSentWhole) {
  card->fpgaCrcCriticalPinIs("pin", nullptr, "fpga");
  link.drain();
  // The parent's record of the pin is now held back, but the pin's adapter must still send its own
  // state.
  adapter->kel_bitSet().bitIs(Bits::AnnounceOnce, true);
  adapter->doThis();
  EXPECT_THAT(link.drain(), testing::AllOf(testing::Contains("pin: 6=00"),
                                           testing::Not(testing::Contains("406 pin"))));
}

TEST_F(Children, OneThatThePeerCreatesTakesThePeersIdAndIsNotEchoed) {
  std::uint64_t const cardId = adapter->entityId().value();
  // The ids 0x21 and 0x23 are chosen by the peer, and the adapters made here must use them, or
  // later records for these children would find no reactor.
  link.receive(record(cardId, 258, str("bus") + u64(0x21)) +
               record(cardId, 386, str("domain") + u64(0) + u64(0x23)));
  EXPECT_EQ(link.adapter(card->smbus("bus"))->entityId().value(), 0x21U);
  EXPECT_EQ(link.adapter(card->standbyDomain())->entityId().value(), 0x23U);

  auto const busAdapter = link.adapter(card->smbus("bus"));
  // The marker opens a resynchronisation and makes the known bus stale. Naming it again clears
  // that, so it would survive the end, while -386 removes the domain without a key, as there is
  // just one. None of this may be written back.
  link.receive(marker(cardId, 258, Marker::Begin));
  EXPECT_TRUE(busAdapter->kel_bitSet().bit(Bits::Stale));
  link.receive(record(cardId, 258, str("bus") + u64(0x21)) + record(cardId, -386));
  EXPECT_FALSE(busAdapter->kel_bitSet().bit(Bits::Stale));
  EXPECT_TRUE(link.idle());
}

TEST_F(Children, AParentWithAnEvenIdWritesItOverTheIdThatItTook) {
  struct Peeker : Card::Notifiee {
    void onSmbus(Kel::Name /*key*/) override {
      // The reactor runs when the child's id has just been read, so stepping back eight bytes
      // lands on that field. Reading it again restores the position, and the rest of the input is
      // parsed as before.
      in->readPositionIs(in->readPosition() - sizeof seen);
      std::memcpy(&seen, in->nextBytes(sizeof seen).data(), sizeof seen);
    }
    Ptr<Kel::NboAttrLog::In> in;
    std::uint64_t seen = 0;
  } peeker;
  peeker.in = link.out()->in();
  peeker.notifierIs(card);
  peeker.isRegisteredNotifieeIs(true);

  // The id is one byte repeated, so it compares equal in either byte order. It is still there when
  // the reactor looks, whereas with the parent's id set to 0x40 the field holds 0x40 in place of
  // 0x23.
  link.receive(record(adapter->entityId().value(), 258, str("odd") + u64(0x2121212121212121)));
  EXPECT_EQ(peeker.seen, 0x2121212121212121U);
  adapter->doEntityIdIs(Kel::EntityId(0x40), link.out()->demuxer(), true);
  link.receive(record(0x40, 258, str("even") + u64(0x23)));
  EXPECT_EQ(peeker.seen, 0x40U);
}

TEST_F(Children, OneThatLeavesLosesItsAdaptersAndWhatTheyHadPending) {
  Link other;
  other.sync(card);
  // The pin is deleted before either link is drained, so its own attribute is still to come at
  // both. It must vanish with the adapters: neither link sends "pin: 6=00", and the test's pointer
  // is the last reference.
  auto const pin = card->fpgaCrcCriticalPinIs("pin", nullptr, "fpga");
  card->fpgaCrcCriticalPinDel("pin");
  EXPECT_TRUE(pin->notifiees().empty());
  EXPECT_EQ(pin->referenceCount(), 1U);
  EXPECT_LINES(link.drain(), "406 pin", "-406 pin");
  EXPECT_LINES(other.drain(), "406 pin", "-406 pin");
}

TEST_F(Children, ARemountTakesThemOffTheOldOutputAndOffNoOther) {
  Link stays;
  Link target;
  stays.sync(card);
  // One child of each owned kind, since a remount has to deal with every kind separately.
  std::vector<Ptr<Kel::Entity>> const children{card->smbusIs("k"),
                                               card->mdioBusIs("k"),
                                               card->standbyDomainIs("k", nullptr),
                                               card->daughterDomainIs("k", nullptr),
                                               card->mainPowerDomainIs("k", nullptr),
                                               card->fpgaCrcCriticalPinIs("k", nullptr, "fpga")};
  link.drain();
  // The adapter itself moves and keeps its identity. The children are not taken to the new output;
  // they merely leave the old one, so the single notifiee left on each is that of `stays`.
  adapter->doRemountSelf(target.out());
  EXPECT_EQ(target.adapter(card), adapter);
  EXPECT_FALSE(link.adapter(card));
  for (auto const& child : children) {
    EXPECT_TRUE(stays.adapter(child));
    EXPECT_EQ(child->notifiees().size(), 1U);
  }
  EXPECT_LINES(link.drain(), "release");
  EXPECT_TRUE(target.idle());
}

}  // namespace
}  // namespace Testing
