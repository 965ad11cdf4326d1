// Who hears of a change, in which order, and what reactors may do meanwhile.
#include <support/Allocations.h>

#include "Recorder.h"

namespace Testing {
namespace {

using namespace Inventory;
using Kel::makePtr;
using testing::ElementsAre;
using testing::IsEmpty;

// Three reactors watch one card and are told in the order a, b, c. Members are initialized in the
// order of their declaration, so `journal` and `card` must stay above the watchers, whose
// initializers use both.
class ChangeWalk : public testing::Test {
 protected:
  // The caller's pointer keeps the recorder alive; tests drop a watcher by setting that pointer to
  // null.
  Kel::Ptr<CardRecorder<>> watcher(std::string const& label) {
    auto recorder = makePtr<CardRecorder<>>(journal, label);
    recorder->watchWeakly(card);
    return recorder;
  }

  Journal journal;
  Kel::Ptr<SelvanePcieLinecard> card = selvanePcieLinecardFactory("card");
  Kel::Ptr<CardRecorder<>> a = watcher("a");
  Kel::Ptr<CardRecorder<>> b = watcher("b");
  Kel::Ptr<CardRecorder<>> c = watcher("c");
};

TEST_F(ChangeWalk, AnExceptionOfAnyTypeIsReportedToItsReactorAndTheWalkGoesOn) {
  a->reaction = fail;
  // An `int` is no `std::exception`, so a walk that caught only that type would stop here.
  b->reaction = [] { throw 1; };
  card->smbusIs("x");
  EXPECT_THAT(journal.take(),
              ElementsAre("a smbus x", "a threw 258", "b smbus x", "b threw 258", "c smbus x"));
}

TEST_F(ChangeWalk, AnExceptionFromTheReportEndsTheWalkAndTheChangeStays) {
  b->reaction = fail;
  b->rethrows = true;
  EXPECT_THROW(card->smbusIs("x"), std::runtime_error);
  EXPECT_THAT(journal.take(), ElementsAre("a smbus x", "b smbus x", "b threw 258"));
  EXPECT_TRUE(card->smbus("x"));
  // Counts of 1 show that the walk gave back whatever it held when the exception passed through
  // it.
  EXPECT_EQ(b->referenceCount(), 1U);
  EXPECT_EQ(c->referenceCount(), 1U);
  EXPECT_EQ(card->referenceCount(), 1U);
}

TEST_F(ChangeWalk, RegisteringAndUnregisteringTakeEffectWithTheNextWalk) {
  Kel::Ptr<CardRecorder<>> late;
  // The walk for "x" keeps to the list it began with: `c` still hears of it and `late` does not.
  // The walk for "y" has lost `a` and `c` and gained `late`.
  a->reaction = [&] {
    a->isRegisteredNotifieeIs(false);
    c->isRegisteredNotifieeIs(false);
    late = watcher("late");
  };
  card->smbusIs("x");
  EXPECT_THAT(journal.take(), ElementsAre("a smbus x", "b smbus x", "c smbus x"));
  card->smbusIs("y");
  EXPECT_THAT(journal.take(), ElementsAre("b smbus y", "late smbus y"));
}

TEST_F(ChangeWalk, ReactorsThatAreReleasedMeanwhileAreSkippedAndFreedAsItPasses) {
  auto const last = watcher("last");
  // `b` and `c` are released before their turn and leave no line. When `last` is reached, it is
  // the only one still listed.
  a->reaction = [&] { a = b = c = nullptr; };
  last->reaction = [&] { EXPECT_EQ(card->notifiees().size(), 1U); };
  card->smbusIs("x");
  EXPECT_THAT(journal.take(), ElementsAre("a smbus x", "last smbus x"));
}

TEST_F(ChangeWalk, AChangeFromACallbackIsHeardByAllBeforeTheOuterWalkGoesOn) {
  b->reaction = [&] { card->mdioBusIs("inner"); };
  card->smbusIs("outer");
  EXPECT_THAT(journal.take(), ElementsAre("a smbus outer", "b smbus outer", "a mdioBus inner",
                                          "b mdioBus inner", "c mdioBus inner", "c smbus outer"));
}

TEST_F(ChangeWalk, ACardThatACallbackReleasesDiesAfterTheWalk) {
  b = nullptr;
  // Drops the test's only pointer to the card in mid-walk. `c` must still hear "smbus x", and
  // "zeroReferences" comes only after that.
  a->reaction = [&] { card = nullptr; };
  card->smbusNotify("x");
  EXPECT_THAT(journal.take(),
              ElementsAre("a smbus x", "c smbus x", "a zeroReferences", "c zeroReferences"));
}

TEST_F(ChangeWalk, AReactorHearsOnlyOfTheAttributesOfItsOwnClass) {
  b = c = nullptr;
  SupervisorRecorder supervisor(journal, "supervisor");
  FabriccardRecorder fabric(journal, "fabric");
  LinecardRecorder line(journal, "line");
  SelvanePcieLinecard::NotifieeConst deaf;
  supervisor.watch(card);
  fabric.watch(card);
  line.watch(card);
  deaf.notifierIs(card);
  deaf.isRegisteredNotifieeIs(true);

  // The supervisor class has a `minAddr` too, but as 386 and not 514, so its recorder stays
  // silent.
  card->minAddrIs({1, 2, 3, 4, 5, 6});
  EXPECT_THAT(journal.take(), ElementsAre("line minAddr"));
  card->zcmPciHotpluggableIs(true);
  EXPECT_THAT(journal.take(), ElementsAre("fabric zcmPciHotpluggable", "line zcmPciHotpluggable"));
  card->smbusIs("x");
  EXPECT_THAT(journal.take(),
              ElementsAre("a smbus x", "supervisor smbus x", "fabric smbus x", "line smbus x"));
}

TEST_F(ChangeWalk, ALongListIsWalkedInOrderOrForWantOfMemoryNotAtAll) {
  a = b = c = nullptr;
  std::vector<Kel::Ptr<CardRecorder<>>> many;
  Lines expected;
  for (int i = 0; i < 100; ++i) {
    many.push_back(watcher(std::to_string(i)));
    expected.push_back(std::to_string(i) + " isNondestructing");
  }

  auto const changeWithoutMemory = [&] {
    // Refuses the very next allocation. The lambda ends its scope before the checks below, which
    // may allocate themselves.
    FailingAllocation const failing(1);
    card->isNondestructingIs(true);
  };
  EXPECT_THROW(changeWithoutMemory(), std::bad_alloc);
  // The value was set before the walk asked for memory, so it stays although no reactor heard of
  // it.
  EXPECT_TRUE(card->isNondestructing());
  EXPECT_THAT(journal.take(), IsEmpty());

  card->isNondestructingIs(false);
  EXPECT_EQ(journal.take(), expected);
}

}  // namespace
}  // namespace Testing
