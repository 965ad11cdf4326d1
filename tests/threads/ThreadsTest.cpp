// Threads that each have their own entities and connections share only the type descriptors and
// the characters of strings. These tests are meant for ThreadSanitizer. They leave the runtime
// alone until their threads start, so that in a process of their own the first uses race too.
#include <gtest/gtest.h>
#include <support/Difference.h>
#include <support/Pump.h>

#include <latch>
#include <thread>

namespace Testing {
namespace {

using namespace Inventory;
using Kel::genericValue;
using Kel::makePtr;
using Op = Kel::GenericIf::AttributeOp;

constexpr int kRounds = 50;

template <class Work>
void inTwoThreads(Work const& work) {
  Kel::VFPtrInterface::enableThreadSafePointers = true;
  std::latch start(2);
  auto const run = [&] {
    start.arrive_and_wait();
    for (int round = 0; round < kRounds; ++round) work();
  };
  std::jthread const first(run);
  std::jthread const second(run);
}

TEST(Threads, EachReplicatesItsOwnCards) {
  Kel::Name const shared = "shared";
  inTwoThreads([&] {
    auto const replicas = makePtr<Kel::Dir>("replicas");
    Connection sender(makePtr<Kel::Dir>("source"), {.outputCapacity = 100});
    Connection receiver(replicas, {.readOnly = true});
    auto const card = selvanePcieLinecardFactory(shared);
    sender.attach(card);
    pump(sender, receiver);

    card->smbusIs(shared);
    card->standbyDomainIs(shared, nullptr);
    card->fpgaCrcCriticalPinIs(shared, makePtr<GpioPin>(shared), shared);
    card->powerControllerIs(makePtr<PowerController>(shared));
    card->minAddrIs({1, 2, 3, 4, 5, 6});
    pump(sender, receiver);
    auto const replica = replicas->entity<SelvanePcieLinecard>(shared);
    ASSERT_TRUE(replica);
    EXPECT_EQ(difference(*card, *replica), "");

    // The refusal takes the attribute's name from a descriptor.
    replica->smbusDel(shared);
    EXPECT_THROW(receiver.flush(), Kel::ReadOnlyException);
  });
}

struct CountingClient : Kel::GenericIf::Client {
  void onAttribute(Kel::AttributeId /*id*/) override { ++calls; }
  void onAttribute(Kel::AttributeId /*id*/, Kel::Ptr<Kel::GenericIf const> const&) override {
    ++calls;
  }
  int calls = 0;
};

TEST(Threads, EachUsesItsOwnGenericInterfaces) {
  inTwoThreads([] {
    auto const arguments = Kel::genericList({genericValue(Kel::Name("name"))});
    auto const card =
        Kel::KelType::typeNode("Inventory::SelvanePcieLinecard")->genericIf(arguments.get(), false);
    auto const operate = [&](char const* attribute, Op::OpId op, Kel::Ptr<Kel::GenericIf> value) {
      return card->attributeOp({card->attributeId(attribute), op}, nullptr, value);
    };
    auto const client = makePtr<CountingClient>();
    auto const activity = makePtr<Kel::Activity>();
    card->clientIs(client);
    operate("maxAddr", Op::Set, genericValue(Zorvik::EthAddr(1, 2, 3, 4, 5, 6)));
    card->activityIs(activity);
    operate("smbus", Op::Set, arguments);
    activity->run();

    EXPECT_EQ(client->calls, 2);
    EXPECT_EQ(Kel::valueOf<unsigned>(*operate("smbus", Op::Count, nullptr)), 1U);
    auto const bus = card->attributeIterator(card->attributeId("smbus"));
    EXPECT_EQ(Kel::valueOf<Kel::Name>(*bus.key()), Kel::Name("name"));
    EXPECT_THROW(operate("maxAddr", Op::Set, genericValue(true)), Kel::TypeException);
  });
}

TEST(Threads, EachResolvesPathsFromItsOwnRoot) {
  inTwoThreads([] {
    auto const card = selvaneSupervisorFactory("card");
    auto const bus = card->smbusIs("bus");
    Kel::Dir::root()->entryIs(card);  // The last one dies with the thread.

    Kel::String8 const path = Kel::valueToStrep(bus);
    EXPECT_EQ(path.view(), "/card/smbus/bus");
    auto const found = Smbus::Bus::_fwkType()->genericIfFromStrep(path, true);
    EXPECT_EQ(Kel::entityOf<Smbus::Bus>(found.get()), bus);
  });
}

}  // namespace
}  // namespace Testing
