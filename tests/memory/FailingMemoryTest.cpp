// One script is run again and again, each time with another of its allocations failing.
#include <gtest/gtest.h>
#include <support/Allocations.h>
#include <support/Difference.h>
#include <support/Pump.h>

#include <optional>

namespace Testing {
namespace {

using namespace Inventory;
using Kel::makePtr;
using Op = Kel::GenericIf::AttributeOp;

bool holdsWholeRecords(std::span<std::byte const> bytes) {
  using namespace Kel::NboAttrLog;
  while (bytes.size() >= kMinRecordSize) {
    std::size_t const size = kLengthSize + loadNumber<std::uint32_t>(bytes.data());
    if (size > bytes.size() || bytes[size - 1] != std::byte(TransactToken::Close)) return false;
    bytes = bytes.subspan(size);
  }
  return bytes.empty();
}

struct Reactor : SelvanePcieLinecard::Notifiee {
  explicit Reactor(bool& reported) : reported(reported) {}
  void onSmbus(Kel::Name key) override { lastKey = key.str() + " is a name that needs memory"; }
  void onNotificationException(Kel::AttributeId /*id*/) override { reported = true; }

  bool& reported;
  Kel::Name lastKey;
};

struct Client : Kel::GenericIf::Client {
  explicit Client(bool& reported) : reported(reported) {}
  void onNotificationException(Kel::AttributeId /*id*/) override { reported = true; }

  bool& reported;
};

/// A part of the script in which only the replica's `receive` may run out of memory.
enum class Stage {
  /// No such part: any allocation of the script may fail.
  None,
  /// The first sync of the second connection.
  ReconnectsFirstSync,
  /// A change that arrives after that.
  ChangesAfterIt,
};

/// How the source ends the first sync of a new connection.
enum class Ending {
  /// With an end marker for each collection, and then sync mode 1.
  Markers,
  /// With sync mode 1, which ends every collection.
  SyncModesAlone,
};

// Whatever it allocates, it allocates within a `step`, so that it can go on after a failure.
class Script {
 public:
  Script(Connection::Options const& options, Ending ending) : options_(options), ending_(ending) {}

  /// Makes the allocation of that number, counted from 1 over the replica's receives in `stage`,
  /// fail.
  void failInReceive(Stage stage, std::size_t number) {
    failingStage_ = stage;
    receiveFailsAt_ = number;
  }
  bool hasFailedInReceive() const { return receiveAllocations_ >= receiveFailsAt_; }

  void run() {
    build();
    connect();
    settle();
    change();
    settle();
    useGenericInterface();
    settle();

    // The replica has to catch up with what it missed, and drop what went meanwhile.
    disconnect();
    step([&] { card_->smbusDel("second"); });
    step([&] { card_->pciFpgaDelAll(); });
    stripsMarkers_ = ending_ == Ending::SyncModesAlone;
    stage_ = Stage::ReconnectsFirstSync;
    connect();
    settle();
    stage_ = Stage::ChangesAfterIt;
    step([&] { card_->smbusIs("sixth"); });
    settle();
    stage_ = Stage::None;
  }

  /// For when memory no longer fails.
  void expectRecovery() {
    disconnect();
    connect();
    carry();
    expectEqual();
  }

  void tearDown() {
    step([&] { sender_->detach(card_); });
    interface_ = nullptr;
    reactor_ = nullptr;
    card_ = nullptr;
    carry();
    disconnect();
    replicas_ = nullptr;
  }

  bool reported() const { return reported_; }

 private:
  // Only one allocation fails, so the second attempt must succeed.
  template <class Action>
  void step(Action const& action) {
    try {
      action();
    } catch (std::bad_alloc const&) {
      reported_ = true;
      expectWholeRecords();
      action();
    }
    expectWholeRecords();
  }

  void expectWholeRecords() const { EXPECT_TRUE(!sender_ || holdsWholeRecords(sender_->output())); }

  void expectEqual() const {
    auto const entry = replicas_->entry("card");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->synchronised());
    EXPECT_EQ(difference(*card_, dynamic_cast<SelvaneCardBase&>(*entry->ptr())), "");
    EXPECT_TRUE(sender_->idle());
    EXPECT_TRUE(receiver_->idle());
  }

  // A replica is complete once its entry says so, whatever failed on the way.
  void expectCompleteOnceSynchronised() const {
    auto const entry = replicas_->entry("card");
    if (!entry || !entry->synchronised()) return;
    EXPECT_EQ(difference(*card_, dynamic_cast<SelvaneCardBase&>(*entry->ptr())), "");
  }

  void build() {
    step([&] { replicas_ = makePtr<Kel::Dir>("replicas"); });
    step([&] { card_ = selvanePcieLinecardFactory("card"); });
    step([&] { reactor_ = makePtr<Reactor>(reported_); });
    reactor_->notifierIs(card_);
    reactor_->isRegisteredNotifieeIs(true);
    for (char const* name : {"first", "second", "third", "fourth", "fifth"}) {
      step([&] { card_->smbusIs(name); });
    }
    step([&] { card_->standbyDomainIs("standby", nullptr); });
    step([&] { card_->pinPowerGoodIs(makePtr<GpioPin>("powerGood")); });
    step([&] { card_->fpgaCrcCriticalPinIs("crc", card_->pinPowerGood(), "fpga"); });
    step([&] { card_->powerControllerIs(makePtr<PowerController>("controller")); });
  }

  void connect() {
    step([&] { sender_.emplace(makePtr<Kel::Dir>("source"), options_); });
    step([&] { receiver_.emplace(replicas_); });
    step([&] { sender_->attach(card_); });
  }

  void disconnect() {
    sender_.reset();
    receiver_.reset();
  }

  void change() {
    step([&] { card_->minAddrIs({1, 2, 3, 4, 5, 6}); });
    step([&] { card_->mdioBusIs("mdio"); });
    step([&] { card_->smbusDel("first"); });
    step([&] { card_->standbyDomainIs("another", nullptr); });
    step([&] { card_->pinPowerGoodIs(makePtr<GpioPin>("another")); });
    step([&] { card_->powerControllerIs(makePtr<PowerController>("controller")); });
    step([&] { card_->pciFpgaIs(makePtr<PciFpga>("fpga")); });
    step([&] { card_->fpgaCrcCriticalPinDel("crc"); });
    step([&] { card_->fpgaCrcCriticalPinIs("crc", makePtr<GpioPin>("crc"), "another"); });
  }

  void useGenericInterface() {
    auto const set = [&](char const* attribute, Kel::Ptr<Kel::GenericIf> const& value) {
      interface_->attributeOp({interface_->attributeId(attribute), Op::Set}, nullptr, value);
    };
    auto const addBus = [&](char const* name) {
      set("smbus", Kel::genericList({Kel::genericValue(Kel::Name(name))}));
    };
    step([&] { interface_ = Kel::KelType::genericIf(card_.get(), false); });
    step([&] { interface_->clientIs(makePtr<Client>(reported_)); });
    step([&] { addBus("immediate"); });

    Kel::Ptr<Kel::Activity> activity;
    step([&] { interface_->activityIs(activity = makePtr<Kel::Activity>()); });
    step([&] { addBus("deferred"); });
    step([&] { set("zcmPciHotpluggable", Kel::genericValue(true)); });
    step([&] { activity->run(); });
    step([&] {
      auto bus = interface_->attributeIterator(interface_->attributeId("smbus"));
      for (; bus; ++bus) EXPECT_TRUE(bus.key() && bus.object());
    });
  }

  // An end that failed to write sends the entity again by itself. A replica that failed to take a
  // record may be incomplete only while its entry says so. The comparison allocates, and so has to
  // wait until the failure is past.
  void settle() {
    carry();
    if (!reported_) return;
    if (receiveFailed_) return expectCompleteOnceSynchronised();
    expectEqual();
  }

  void carry() {
    for (;;) {
      step([&] { sender_->flush(); });
      if (sender_->output().empty()) return;
      std::size_t const delivered = sender_->output().size();  // A reactor may add to it meanwhile.
      deliver(sender_->output());
      sender_->consume(delivered);
    }
  }

  // Once a record is lost, those that build on it may be refused.
  void deliver(std::span<std::byte const> bytes) {
    Bytes unmarked;
    if (stripsMarkers_) {
      step([&] { unmarked = withoutMarkers(bytes); });
      bytes = unmarked;
    }
    for (;; bytes = {}) {
      try {
        return receive(bytes);
      } catch (std::bad_alloc const&) {
        reported_ = receiveFailed_ = true;
      } catch (Kel::ConnectionClosedException const&) {
        if (!receiveFailed_) throw;
        return;
      } catch (Kel::Exception const&) {
        if (!receiveFailed_) throw;
      }
    }
  }

  // Counts the allocations of the failing stage's receives, and fails the one of that number.
  void receive(std::span<std::byte const> bytes) {
    if (stage_ == Stage::None || stage_ != failingStage_ || hasFailedInReceive()) {
      return receiver_->receive(bytes);
    }
    struct Counted {
      std::size_t& count;
      std::size_t start = allocations().total;
      ~Counted() { count += allocations().total - start; }
    } const counted{receiveAllocations_};
    FailingAllocation const failing(receiveFailsAt_ - receiveAllocations_);
    receiver_->receive(bytes);
  }

  static Bytes withoutMarkers(std::span<std::byte const> records) {
    using namespace Kel::NboAttrLog;
    Bytes kept;
    while (!records.empty()) {
      std::size_t const size = kLengthSize + loadNumber<std::uint32_t>(records.data());
      auto const record = records.first(size);
      if (loadNumber<std::uint32_t>(&record[12]) != std::uint32_t(kMarkerRecord)) {
        kept.insert(kept.end(), record.begin(), record.end());
      }
      records = records.subspan(size);
    }
    return kept;
  }

  Connection::Options options_;
  Ending ending_;
  bool stripsMarkers_ = false;
  Stage stage_ = Stage::None;
  Stage failingStage_ = Stage::None;
  std::size_t receiveFailsAt_ = 0;
  std::size_t receiveAllocations_ = 0;  // In the failing stage.
  bool reported_ = false;
  bool receiveFailed_ = false;
  Kel::Ptr<SelvanePcieLinecard> card_;
  Kel::Ptr<Reactor> reactor_;
  Kel::Ptr<Kel::GenericIf> interface_;
  Kel::Ptr<Kel::Dir> replicas_;
  std::optional<Connection> sender_;
  std::optional<Connection> receiver_;
};

// Returns false if the script, or the replica's receives in `stage`, have fewer allocations than
// `number`.
bool runFailingAt(std::size_t number, Connection::Options const& options, Ending ending,
                  Stage stage = Stage::None) {
  Script script(options, ending);
  std::optional<FailingAllocation> anywhere;
  if (stage == Stage::None) {
    anywhere.emplace(number);
  } else {
    script.failInReceive(stage, number);
  }
  auto const hasFailed = [&] {
    return anywhere ? anywhere->hasFailed() : script.hasFailedInReceive();
  };
  script.run();
  if (hasFailed()) script.expectRecovery();
  script.tearDown();
  EXPECT_EQ(script.reported(), hasFailed());
  return hasFailed();
}

// What the runtime makes on first use and then keeps is no leak.
void warmUp() {
  constexpr std::size_t kNever = 1'000'000;
  runFailingAt(kNever, {}, Ending::Markers);
  std::vector<Kel::Ptr<Kel::GenericIf>> values(16);
  for (auto& value : values) value = Kel::genericValue(true);
}

void failEachAllocation(Connection::Options const& options, Ending ending = Ending::Markers,
                        Stage stage = Stage::None) {
  warmUp();
  std::size_t number = 0;
  for (bool failed = true; failed && !testing::Test::HasFailure();) {
    SCOPED_TRACE("allocation " + std::to_string(++number));
    std::size_t const live = allocations().live;
    ASSERT_NO_THROW(failed = runFailingAt(number, options, ending, stage));
    EXPECT_EQ(allocations().live, live);
  }
  EXPECT_GT(number, stage == Stage::None ? 100U : 1U) << "the allocations do not fail";
}

// The ways of the tests below, with only the replica's receives failing in `stage`. A loop over
// the whole script stops at its first failure, in the first connection, and would hide the others.
void failEachAllocationOfReceive(Stage stage) {
  struct Way {
    char const* name;
    Connection::Options options;
    Ending ending = Ending::Markers;
  };
  for (auto const& [name, options, ending] : {
           Way{"written at once", {}},
           Way{"waiting for room", {.outputCapacity = 1}},
           Way{"waiting for a flush", {.writerDecides = true, .forcedDeferral = true}},
           Way{"ended by sync modes alone", {}, Ending::SyncModesAlone},
       }) {
    if (testing::Test::HasFailure()) return;
    SCOPED_TRACE(name);
    failEachAllocation(options, ending, stage);
  }
}

TEST(FailingMemory, IsSurvivedWhileChangesAreWrittenAtOnce) { failEachAllocation({}); }

TEST(FailingMemory, IsSurvivedWhileChangesWaitForRoom) {
  failEachAllocation({.outputCapacity = 1});
}

TEST(FailingMemory, IsSurvivedWhileChangesWaitForAFlush) {
  failEachAllocation({.writerDecides = true, .forcedDeferral = true});
}

TEST(FailingMemory, IsSurvivedByAFirstSyncThatSyncModesAloneEnd) {
  failEachAllocation({}, Ending::SyncModesAlone);
}

TEST(FailingMemory, InAReconnectsFirstSyncLeavesNoIncompleteReplicaSynchronised) {
  failEachAllocationOfReceive(Stage::ReconnectsFirstSync);
}

TEST(FailingMemory, WhileAChangeArrivesLeavesNoIncompleteReplicaSynchronised) {
  failEachAllocationOfReceive(Stage::ChangesAfterIt);
}

/// Throws when it hears of an FPGA pin, and again from its report of that.
struct Rethrowing : SelvanePcieLinecard::Notifiee {
  void onFpgaCrcCriticalPin(Kel::Name /*key*/) override { throw std::runtime_error("reactor"); }
  void onNotificationException(Kel::AttributeId /*id*/) override { throw; }
};

// Of a record's exceptions the first reaches the caller, but a lack of memory goes before it: the
// record may be incomplete. The pin is made anew at the replica, and the reactor's exception at
// its deletion comes before the allocations of the new pin.
TEST(FailingMemory, AfterAReactorsExceptionLeavesNoIncompleteReplicaSynchronised) {
  for (std::size_t number = 1;; ++number) {
    SCOPED_TRACE("allocation " + std::to_string(number));
    auto const card = selvanePcieLinecardFactory("card");
    auto const gpioPin = makePtr<GpioPin>("gpio");
    card->fpgaCrcCriticalPinIs("pin", gpioPin, "north");
    auto const replicas = makePtr<Kel::Dir>("replicas");
    Connection source(makePtr<Kel::Dir>("source"), {.writerDecides = true, .forcedDeferral = true});
    Connection replica(replicas);
    source.attach(card);
    pump(source, replica);
    auto const copy = replicas->entity<SelvanePcieLinecard>("card");
    auto const reactor = makePtr<Rethrowing>();
    reactor->notifierIs(copy);
    reactor->isRegisteredNotifieeIs(true);

    card->fpgaCrcCriticalPinDel("pin");
    card->fpgaCrcCriticalPinIs("pin", gpioPin, "south");
    source.flush();
    Bytes const bytes = take(source);
    bool failed = false;
    {
      FailingAllocation const failing(number);
      try {
        replica.receive(bytes);
      } catch (std::runtime_error const&) {
      } catch (std::bad_alloc const&) {
      }
      failed = failing.hasFailed();
    }
    try {
      replica.receive({});
    } catch (Kel::ConnectionClosedException const&) {
    }
    if (replicas->entry("card")->synchronised()) {
      EXPECT_EQ(difference(*card, *copy), "");
    }
    if (!failed || testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace Testing
