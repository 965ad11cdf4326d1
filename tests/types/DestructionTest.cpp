// When an entity dies, who hears of it, and what is left afterwards.
#include <support/Pins.h>

#include <deque>
#include <optional>

#include "Recorder.h"

namespace Testing {
namespace {

using namespace Inventory;
using Kel::makePtr;
using testing::ElementsAre;
using testing::IsEmpty;

// Watches any entity, weakly, for the loss of its last reference.
class Mourner : public Kel::Entity::NotifieeConst {
 public:
  Mourner(Kel::Ptr<Kel::Entity> const& entity, std::function<void()> reaction)
      : reaction_(std::move(reaction)) {
    isWeakReferenceIs(true);
    notifierIs(entity);
    isRegisteredNotifieeIs(true);
  }
  void onZeroReferences() override { reaction_(); }

 private:
  std::function<void()> reaction_;
};

class Destruction : public WatchedCard {
 protected:
  Destruction() { recorder.isWeakReferenceIs(true); }

  // An entity whose death is written down.
  template <class T>
  Kel::Ptr<T> mortal(std::string const& name) {
    auto entity = makePtr<T>(name);
    mourners.emplace_back(entity, [this, name] { journal.add(name + " died"); });
    return entity;
  }

  std::deque<Mourner> mourners;
};

TEST_F(Destruction, ChildrenLeaveWithNotificationsAndReferencesSilentlyInAFixedOrder) {
  std::vector<Kel::Ptr<Kel::Entity>> const children{
      card->mdioBusIs("m"),
      card->smbusIs("s"),
      card->fpgaCrcCriticalPinIs("f", nullptr, "fpga"),
      card->mainPowerDomainIs("main", nullptr),
      card->daughterDomainIs("daughter", nullptr),
      card->standbyDomainIs("standby", nullptr)};
  card->powerControllerIs(mortal<PowerController>("controller"));
  card->pointOfLoadIs(mortal<PowerController>("regulator"));
  card->pciFpgaIs(mortal<PciFpga>("fpga"));
  card->partialReconfigIs(mortal<XilinxPartialReconfig>("region"));
  for (Pin const& pin : kPins) (*card.*pin.set)(mortal<GpioPin>(pin.name));
  journal.take();

  Lines expected{"zeroReferences",       "standbyDomain", "daughterDomain", "mainPowerDomain",
                 "fpgaCrcCriticalPin f", "region died",   "fpga died"};
  for (auto pin = kPins.rbegin(); pin != kPins.rend(); ++pin) {
    expected.push_back(std::string(pin->name) + " died");
  }
  expected.insert(expected.end(), {"regulator died", "controller died", "smbus s", "mdioBus m"});
  card = nullptr;
  EXPECT_EQ(journal.take(), expected);
  for (auto const& child : children) {
    EXPECT_FALSE(child->parent());
    EXPECT_EQ(child->referenceCount(), 1U);
  }
}

TEST_F(Destruction, AReferenceThatHasGoneReadsAsNullWhileTheOthersGo) {
  card->pciFpgaIs(makePtr<PciFpga>("fpga"));
  card->pinPowerCycleIs(makePtr<GpioPin>("first"));
  card->pinPowerGoodIs(makePtr<GpioPin>("last"));
  journal.take();
  Mourner const mourner(card->pinPowerGood(), [&] {
    auto const dying = recorder.notifier();
    journal.add(dying->pinPowerCycle() || dying->pciFpga("fpga") ? "dangling" : "null");
  });
  card = nullptr;
  EXPECT_THAT(journal.take(), ElementsAre("zeroReferences", "null"));
}

TEST_F(Destruction, AWeakReactorKeepsItsNotifierThroughTheNotificationsAndThenHasNone) {
  CardRecorder<> unregistered(journal);
  unregistered.isWeakReferenceIs(true);
  unregistered.notifierIs(card);
  card->newMdioBus("m");
  recorder.reaction = [&] { journal.add(recorder.name().str() + unregistered.name().str()); };
  card = nullptr;
  EXPECT_THAT(journal.take(), ElementsAre("zeroReferences", "cardcard", "mdioBus m", "cardcard"));
  EXPECT_EQ(recorder.rawNotifier(), nullptr);
  EXPECT_EQ(unregistered.rawNotifier(), nullptr);
  EXPECT_EQ(recorder.name(), "");

  auto const next = selvaneCardBaseFactory("next");
  recorder.reaction = [] {};
  recorder.notifierIs(next);
  next->smbusNotify("s");
  EXPECT_THAT(journal.take(), ElementsAre("smbus s"));
}

TEST_F(Destruction, AnFpgaPinDropsItsReactorsBeforeItsGpioPin) {
  auto pin = makePtr<FpgaPin>("pin", makePtr<GpioPin>("gpio"), "fpga");
  FpgaPinRecorder watcher(journal);
  watcher.watchWeakly(pin);
  Mourner const mourner(pin->gpioPin(),
                        [&] { journal.add("watching '" + watcher.name().str() + "'"); });
  pin = nullptr;
  EXPECT_THAT(journal.take(), ElementsAre("zeroReferences", "watching ''"));
}

TEST_F(Destruction, ACardDiesOnceThoughIteratorsAndReactorsCountItMeanwhile) {
  card->newFpgaCrcCriticalPin("f", nullptr, "fpga");
  card->newSmbus("s");
  recorder.reaction = [&] { Kel::Ptr<Kel::Entity> const counted(recorder.rawNotifier()); };
  card = nullptr;
  EXPECT_THAT(journal.take(), ElementsAre("zeroReferences", "fpgaCrcCriticalPin f", "smbus s"));
}

TEST_F(Destruction, AnExceptionThatLeavesAWalkEndsOnlyThatWalk) {
  SlaveRecorder<> behind(journal, "behind");
  behind.watchWeakly(card);
  card->standbyDomainIs("standby", nullptr);
  card->newSmbus("s");
  journal.take();
  recorder.reaction = fail;
  recorder.rethrows = true;
  card = nullptr;
  EXPECT_THAT(journal.take(), ElementsAre("zeroReferences", "threw 5", "standbyDomain", "threw 386",
                                          "smbus s", "threw 258"));
  EXPECT_EQ(behind.rawNotifier(), nullptr);
}

TEST_F(Destruction, ACardOnTheStackOutlastsSuchAnExceptionToo) {
  recorder.reaction = fail;
  recorder.rethrows = true;
  {
    SelvaneSlaveCard onStack("card");
    onStack.newSmbus("s");
    onStack.newMdioBus("m");
    recorder.notifierIs(Kel::Ptr(&onStack));
  }
  EXPECT_THAT(journal.take(), ElementsAre("smbus s", "threw 258", "mdioBus m", "threw 259"));
}

template <class Card>
void expectWholeToItsLastNotification() {
  Journal journal;
  CardRecorder<Card> recorder(journal);
  auto card = makePtr<Card>("card");
  card->newMdioBus("m");
  recorder.watchWeakly(card);
  recorder.reaction = [&] { journal.add(recorder.notifier() ? "whole" : "null"); };
  card = nullptr;
  EXPECT_THAT(journal.take(), ElementsAre("zeroReferences", "whole", "mdioBus m", "whole"))
      << Card::_fwkType()->name();
}

TEST_F(Destruction, ACardIsOfItsOwnClassToItsLastNotification) {
  expectWholeToItsLastNotification<SelvaneSupervisor>();
  expectWholeToItsLastNotification<SelvaneSlaveCard>();
  expectWholeToItsLastNotification<SelvanePcieLinecard>();
  expectWholeToItsLastNotification<SelvanePcieFabriccard>();
}

TEST_F(Destruction, WhatAReactorPutsBackDiesOnceNothingLeadsToTheCard) {
  SelvaneSlaveCard* const dying = card.get();
  auto const mourn = [&](Kel::Ptr<Kel::Entity> const& child) {
    mourners.emplace_back(child, [this, child = child.get()] {
      journal.add(child->name().str() + (child->parent() ? " has a parent" : " died alone"));
    });
  };
  card->newSmbus("s");
  card->mainPowerDomainIs("old", nullptr);
  recorder.reaction = [&] {
    std::string const heard = journal.take().back();
    if (heard == "mainPowerDomain") mourn(dying->standbyDomainIs("standby", nullptr));
    if (heard == "smbus s") mourn(dying->newFpgaCrcCriticalPin("pin", nullptr, "fpga"));
  };
  card = nullptr;
  EXPECT_THAT(journal.take(), ElementsAre("pin died alone", "standby died alone"));
}

TEST_F(Destruction, ACardThatAReactorTakesHoldOfLivesOnWithItsChildren) {
  card->newSmbus("s");
  Kel::Ptr<SelvaneSlaveCard> rescued;
  recorder.reaction = [&] { rescued = recorder.notifier(); };
  card = nullptr;
  EXPECT_THAT(journal.take(), ElementsAre("zeroReferences"));

  recorder.reaction = [] {};
  rescued = nullptr;
  EXPECT_THAT(journal.take(), ElementsAre("zeroReferences", "smbus s"));
}

TEST_F(Destruction, ANondestructingCardDiesAfterTheWalkThatClearsTheState) {
  card->isNondestructingIs(true);
  card = nullptr;
  EXPECT_THAT(journal.take(), ElementsAre("isNondestructing"));
  recorder.rawNotifier()->isNondestructingIs(false);
  EXPECT_THAT(journal.take(), ElementsAre("isNondestructing", "zeroReferences"));
  EXPECT_EQ(recorder.rawNotifier(), nullptr);
}

TEST_F(Destruction, AnIteratorKeepsItsCardAlive) {
  std::optional iterator = card->kelPciFpgaIterator();
  card = nullptr;
  EXPECT_THAT(journal.take(), IsEmpty());
  iterator.reset();
  EXPECT_THAT(journal.take(), ElementsAre("zeroReferences"));
}

}  // namespace
}  // namespace Testing
