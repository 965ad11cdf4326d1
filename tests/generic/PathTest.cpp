// From an entity to its string representation, and from that to an interface.
#include "ByName.h"

#include <selvane/InvSelvaneCard.h>

namespace Testing {
namespace {

using namespace Inventory;
using namespace std::string_view_literals;

class Path : public testing::Test {
 protected:
  Path() {
    Kel::Dir::root()->entryIs(chassis);
    chassis->entryIs(card);
  }
  ~Path() override { Kel::Dir::root()->entryDel("chassis"); }

  static Kel::Ptr<Kel::Entity> resolve(Kel::String8 const& path) {
    auto entity = entityIn(Kel::validPtr(Kel::Entity::_fwkType()->genericIfFromStrep(path, false)));
    EXPECT_EQ(Kel::strepToValue(path, *Kel::Entity::_fwkType()), entity);
    return entity;
  }

  Kel::Ptr<Kel::Dir> const chassis = Kel::makePtr<Kel::Dir>("chassis");
  Kel::Ptr<SelvanePcieLinecard> const card = selvanePcieLinecardFactory("card");
};

TEST_F(Path, LeadsThroughDirectoriesAndOwnersWhateverTheNames) {
  std::pair<Kel::Ptr<Kel::Entity>, char const*> const cases[] = {
      {Kel::Dir::root(), "/"},
      {card, "/chassis/card"},
      {card->smbusIs("bus"), "/chassis/card/smbus/bus"},
      {card->mdioBusIs("bus"), "/chassis/card/mdioBus/bus"},
      {card->daughterDomainIs("domain", chassis.get()), "/chassis/card/daughterDomain/domain"},
      {card->fpgaCrcCriticalPinIs("pin", nullptr, ""), "/chassis/card/fpgaCrcCriticalPin/pin"},
      {card->smbusIs(""), "/chassis/card/smbus/%"},
      {card->smbusIs("%"), "/chassis/card/smbus/%25"},
      {card->smbusIs("a/b c%2F\n\0ü"sv), "/chassis/card/smbus/a%2Fb%20c%252F%0A%00ü"},
  };
  for (auto const& [entity, path] : cases) {
    EXPECT_EQ(Kel::valueToStrep(entity).str(), path);
    EXPECT_EQ(resolve(path), entity) << path;
  }
}

TEST_F(Path, ThatLeadsNowhereGivesAnInterfaceWithoutAnEntity) {
  card->smbusIs("bus");
  card->standbyDomainIs("domain", nullptr);
  card->pciFpgaIs(Kel::makePtr<PciFpga>("fpga"));
  card->pinPowerGoodIs(Kel::makePtr<GpioPin>("pin"));
  for (char const* const path :
       {"", "(null)", "chassis/card", "//", "/absent/card", "/chassis/card/", "/chassis/card%2",
        "/chassis/card/smbus", "/chassis/card/smbus/absent", "/chassis/card/smbus/bus/name/bus",
        "/chassis/card/absent/bus", "/chassis/card/standbyDomain/other",
        "/chassis/card/mainPowerDomain/domain", "/chassis/card/pciFpga/fpga",
        "/chassis/card/pinPowerGood/pin", "/chassis/card/invPowerController/x",
        "/chassis/card/minAddr/x"}) {
    EXPECT_FALSE(resolve(path)) << path;
  }
}

TEST_F(Path, OfAnEntityThatTheRootDoesNotReachIsItsNameAndCannotBeResolved) {
  auto const loose = selvaneCardBaseFactory("/chassis/card");
  EXPECT_FALSE(resolve(Kel::valueToStrep(loose)));
  EXPECT_EQ(Kel::valueToStrep(loose->smbusIs("chassis")).str(), "chassis");
  EXPECT_FALSE(resolve("chassis"));
}

TEST_F(Path, GivesAnInterfaceOfTheTypeThatWasAsked) {
  for (bool const isConst : {false, true}) {
    Interface const base = type("SelvaneCardBase")->genericIfFromStrep("/chassis/card", isConst);
    EXPECT_EQ(entityIn(base), card);
    EXPECT_EQ(base->genericIfType(), SelvaneCardBase::_fwkType());
    EXPECT_EQ(base->isConst(), isConst);
  }
}

TEST_F(Path, IsRefusedForTheWrongTypeAndThenForWhatFollowsIt) {
  auto const open = [](char const* typeName, char const* path) {
    return [=] { type(typeName)->genericIfFromStrep(path, false); };
  };
  EXPECT_THAT(open("SelvaneSupervisor", "/chassis/card x"),
              typeError("cannot convert /chassis/card x to SelvaneSupervisor"));
  EXPECT_THAT(open("SelvaneSlaveCard", "/chassis/card x"),
              refusedWith<Kel::RangeException>("junk at column 13 deserializing /chassis/card x"));
  EXPECT_THAT(open("FpgaPin", "/absent\n"),
              refusedWith<Kel::RangeException>("junk at column 7 deserializing /absent\n"));
  EXPECT_TRUE(card->notifiees().empty());
}

}  // namespace
}  // namespace Testing
