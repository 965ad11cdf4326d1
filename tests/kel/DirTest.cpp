#include <gtest/gtest.h>
#include <kel/entity/Dir.h>
#include <kel/entity/Path.h>

#include <thread>

namespace Kel {
namespace {

TEST(Dir, IsTheParentOfAnEntityUntilItIsReplacedOrRemovedOrTheDirectoryDies) {
  auto dir = makePtr<Dir>("dir");
  auto const first = makePtr<Dir>("a");
  auto const second = makePtr<Dir>("a");
  auto const entry = dir->entryIs(first);
  EXPECT_EQ(dir->entryIs(first), entry);
  EXPECT_EQ(first->parent(), dir);

  dir->entryIs(second);
  EXPECT_EQ(dir->entity<Dir>("a"), second);
  EXPECT_FALSE(first->parent());

  EXPECT_EQ(dir->entryDel("a"), second);
  EXPECT_FALSE(dir->entryDel("a"));
  EXPECT_FALSE(second->parent());

  dir->entryIs(second);
  dir = nullptr;
  EXPECT_FALSE(second->parent());
  EXPECT_EQ(second->referenceCount(), 1U);
}

TEST(Dir, RefusesNullAnEntityWithAnotherParentAndItsOwnAncestors) {
  auto const outer = makePtr<Dir>("outer");
  auto const inner = makePtr<Dir>("inner");
  outer->entryIs(inner);
  EXPECT_THROW(inner->entryIs(nullptr), RangeException);
  EXPECT_THROW(makePtr<Dir>("other")->entryIs(inner), RangeException);
  EXPECT_THROW(inner->entryIs(outer), RangeException);
  EXPECT_THROW(outer->entryIs(outer), RangeException);
  EXPECT_TRUE(inner->entries().empty());
  EXPECT_EQ(inner->parent(), outer);
  EXPECT_FALSE(outer->parent());
}

TEST(Dir, OnlyTheRootOfThisThreadGivesAnEntityAPath) {
  auto const chassis = makePtr<Dir>("chassis");
  auto const slot = makePtr<Dir>("slot 1/2%");
  chassis->entryIs(slot);
  EXPECT_EQ(slot->fullName(), "chassis/slot%201%2F2%25");
  EXPECT_EQ(valueToStrep(slot), "slot%201%2F2%25");
  EXPECT_EQ(nameFromPathStep("slot%201%2F2%25"), slot->name());

  Ptr<Dir> const root = Dir::root();
  root->entryIs(chassis);
  EXPECT_EQ(valueToStrep(slot), "/chassis/slot%201%2F2%25");
  std::thread([] { EXPECT_TRUE(Dir::root()->entries().empty()); }).join();
  root->entryDel("chassis");
}

}  // namespace
}  // namespace Kel
