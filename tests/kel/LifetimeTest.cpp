// When a counted object dies.
#include <gtest/gtest.h>
#include <kel/attrlog/Connection.h>
#include <kel/attrlog/DemuxerManager.h>
#include <kel/core/Ptr.h>
#include <kel/core/ScopedValue.h>

#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace Kel {
namespace {

class Lifetime : public testing::Test {
 protected:
  struct Object : PtrInterface {
    explicit Object(int& counter) : deaths(counter) {}
    ~Object() override {
      Ptr<Object> const counted(this);
      ++deaths;
    }
    void zeroReferencesIs(bool /*zero*/) override { atZero(*this); }

    int& deaths;
    std::function<void(Object&)> atZero = [](Object& self) { Ptr<Object> const counted(&self); };
  };

  int deaths = 0;
  Ptr<Object> object = makePtr<Object>(deaths);
};

TEST_F(Lifetime, AnObjectDiesOnceWithItsLastReferenceThoughItIsCountedMeanwhile) {
  object->kelMarkedForDeletionIs(true);
  object->hasNotificationActiveIs(false);
  Ptr<PtrInterface const> copy = object;
  Ptr<PtrInterface> moved = std::move(object);
  EXPECT_EQ(copy->referenceCount(), 2U);
  moved = nullptr;
  copy = copy.get();
  EXPECT_EQ(deaths, 0);
  copy = nullptr;
  EXPECT_EQ(deaths, 1);
}

TEST_F(Lifetime, AnObjectThatBecomesNondestructingAtZeroLivesUntilThatIsCleared) {
  Object& survivor = *object;
  survivor.atZero = [](Object& self) { self.isNondestructingIs(true); };
  object = nullptr;
  ASSERT_EQ(deaths, 0);
  EXPECT_EQ(survivor.referenceCount(), 0U);

  survivor.atZero = [](Object&) {};
  survivor.isNondestructingIs(false);
  EXPECT_EQ(deaths, 1);
}

TEST_F(Lifetime, AnExceptionAtZeroDoesNotStopTheDestruction) {
  object->atZero = [](Object&) { throw RangeException("too late"); };
  object = nullptr;
  EXPECT_EQ(deaths, 1);
}

TEST_F(Lifetime, APointerHoldsItsNewObjectBeforeTheOldOneDies) {
  auto const next = makePtr<Object>(deaths);
  Ptr<Object> seen;
  object->atZero = [&](Object&) { seen = object; };
  object = next;
  EXPECT_EQ(seen, next);
}

TEST_F(Lifetime, CountsArePlainUntilTheyAreMadeSafeForThreads) {
  EXPECT_FALSE(VFPtrInterface::enableThreadSafePointers);
  ScopedValue const threadSafe(VFPtrInterface::enableThreadSafePointers, true);
  {
    std::vector<std::jthread> threads(4);
    for (std::jthread& thread : threads) {
      thread = std::jthread([this] {
        for (int i = 0; i < 1000; ++i) std::vector<Ptr<Object>> const copies(500, object);
      });
    }
  }
  ASSERT_EQ(deaths, 0);
  EXPECT_EQ(object->referenceCount(), 1U);
  object = nullptr;
  EXPECT_EQ(deaths, 1);
}

// Uses what each thread has one of, and ends the process if that is not sound.
void useRootAndManager() {
  Dir::root()->entryIs(makePtr<Dir>("late"));
  NboAttrLog::Connection const link(Dir::root());
  bool const sound = Dir::root()->isRoot() && Dir::root()->entries().size() == 1 &&
                     globalNboAttrLogDemuxerManager()->referenceCount() == 3;
  if (!sound) std::abort();
}

// It is made first, and so is destroyed after the thread has let go of both.
struct LateUser {
  ~LateUser() { useRootAndManager(); }
};

TEST(TheRootAndTheManager, ServeTheLastDestructorsOfAThreadAndOfTheProcess) {
  auto const endBoth = [] {
    std::thread([] {
      thread_local LateUser const user;
      useRootAndManager();
    }).join();
    static LateUser const user;
    useRootAndManager();
    std::exit(EXIT_SUCCESS);  // A sanitizer looks for leaks, too.
  };
  EXPECT_EXIT(endBoth(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
}  // namespace Kel
