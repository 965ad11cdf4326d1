// The three power domains that a slave card owns.
#include <support/Allocations.h>

#include "Recorder.h"

namespace Testing {

using Card = Inventory::SelvaneSlaveCard;

struct StandbyDomain {
  static constexpr Kel::AttributeId kId = 386;
  static constexpr char const* kName = "standbyDomain";
  static constexpr auto get = &Card::standbyDomain;
  static constexpr auto create = &Card::newStandbyDomain;
  static constexpr auto is = &Card::standbyDomainIs;
  static constexpr auto del = &Card::standbyDomainDel;
};

struct DaughterDomain {
  static constexpr Kel::AttributeId kId = 387;
  static constexpr char const* kName = "daughterDomain";
  static constexpr auto get = &Card::daughterDomain;
  static constexpr auto create = &Card::newDaughterDomain;
  static constexpr auto is = &Card::daughterDomainIs;
  static constexpr auto del = &Card::daughterDomainDel;
};

struct MainPowerDomain {
  static constexpr Kel::AttributeId kId = 388;
  static constexpr char const* kName = "mainPowerDomain";
  static constexpr auto get = &Card::mainPowerDomain;
  static constexpr auto create = &Card::newMainPowerDomain;
  static constexpr auto is = &Card::mainPowerDomainIs;
  static constexpr auto del = &Card::mainPowerDomainDel;
};

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

template <class Row>
class Domains : public WatchedCard {
 protected:
  auto current() { return (*card.*Row::get)(); }
  auto create(Kel::Name const& name, Kel::Dir* dir) { return (*card.*Row::create)(name, dir); }
  auto is(Kel::Name const& name, Kel::Dir* dir) { return (*card.*Row::is)(name, dir); }
  auto del() { return (*card.*Row::del)(); }
};

using Rows = testing::Types<StandbyDomain, DaughterDomain, MainPowerDomain>;
TYPED_TEST_SUITE(Domains, Rows);

TYPED_TEST(Domains, TheSameNameAndDirectoryKeepTheDomainAndAnyOtherReplacesIt) {
  auto const dir = Kel::makePtr<Kel::Dir>("dir");
  auto previous = this->current();
  EXPECT_FALSE(previous);
  auto heard = previous;
  this->recorder.reaction = [&] { heard = this->current(); };

  using Arguments = std::pair<Kel::Name, Kel::Dir*>;
  for (auto const& [name, parentDir] :
       {Arguments("a", nullptr), Arguments("a", dir.get()), Arguments("b", dir.get())}) {
    auto const domain = this->is(name, parentDir);
    EXPECT_EQ(this->is(name, parentDir), domain);
    EXPECT_THAT(this->journal.take(), ElementsAre(TypeParam::kName));
    EXPECT_EQ(heard, domain);
    EXPECT_EQ(domain->name(), name);
    EXPECT_EQ(domain->parentDir(), parentDir);
    EXPECT_EQ(domain->parent(), this->card);
    EXPECT_EQ(domain->parentAttrId(), TypeParam::kId);
    EXPECT_FALSE(previous && previous->parent());
    previous = domain;
  }
}

TYPED_TEST(Domains, DeletingDetachesTheDomainBeforeReactorsHearOfIt) {
  auto const domain = this->is("a", nullptr);
  this->journal.take();
  this->recorder.reaction = [&] {
    EXPECT_FALSE(this->current());
    EXPECT_FALSE(domain->parent());
  };
  EXPECT_EQ(this->del(), domain);
  EXPECT_FALSE(this->del());
  EXPECT_THAT(this->journal.take(), ElementsAre(TypeParam::kName));
  EXPECT_EQ(domain->parentAttrId(), TypeParam::kId);
}

TYPED_TEST(Domains, AnUnstoredDomainOutlivesItsCardAndItsDirectory) {
  auto dir = Kel::makePtr<Kel::Dir>("dir");
  auto const domain = this->create("a", dir.get());
  EXPECT_FALSE(this->current());
  EXPECT_THAT(this->journal.take(), IsEmpty());
  EXPECT_EQ(domain->parent(), this->card);
  EXPECT_EQ(domain->parentAttrId(), TypeParam::kId);
  EXPECT_EQ(domain->parentDir(), dir.get());

  this->recorder.notifierIs(nullptr);
  this->card = nullptr;
  dir = nullptr;
  EXPECT_FALSE(domain->parent());
  EXPECT_EQ(domain->parentDir(), nullptr);
}

TYPED_TEST(Domains, AReplacementThatCannotBeMadeLeavesTheOldDomainWithItsParent) {
  auto const old = this->is("old", nullptr);
  this->journal.take();
  auto const replace = [this, name = Kel::Name("new")] {
    FailingAllocation const failing(1);
    this->is(name, nullptr);
  };
  EXPECT_THROW(replace(), std::bad_alloc);
  EXPECT_EQ(this->current(), old);
  EXPECT_EQ(old->parent(), this->card);
  EXPECT_THAT(this->journal.take(), IsEmpty());
}

}  // namespace
}  // namespace Testing
