// What loading the library tells the runtime's introspection.
#include <kel/type/IntrospectionReactor.h>
#include <selvane/InvSelvaneCard.h>

#include <algorithm>
#include <variant>

#include "FreshProcess.h"

namespace Testing {
namespace {

using testing::ElementsAre;
using Lines = std::vector<std::string>;

struct Attribute {
  Kel::AttributeId id;
  std::string name;
  std::variant<Kel::KelType* (*)(), char const*> type;
  Kel::KelAttr::AttrFlags flags;
  unsigned introspectionFlags;
  std::string memberArguments{};
};

struct Type {
  std::string name;
  std::string base;
  std::size_t size;
  std::string arguments;
  std::vector<Attribute> attributes;
};

constexpr auto kBool = Kel::typeOf<bool>;
constexpr auto kByte = Kel::typeOf<unsigned char>;
constexpr auto kString = Kel::typeOf<Kel::String8>;
constexpr auto kName = Kel::typeOf<Kel::Name>;

constexpr auto kNameArgument = "Kel::Name name;";
constexpr auto kDomainArguments = "Kel::Name name;Kel::Dir parentDir;";
constexpr auto kFpgaPinArguments =
    "Kel::Name name;Inventory::GpioPin gpioPin;Kel::String fpgaName;";
constexpr unsigned kIndexed = 0x20;

// clang-format off
std::vector<Type> const kTypes{
    {"SelvaneCardBase", "Kel::Entity",
     sizeof(Inventory::SelvaneCardBase), kNameArgument, {
      {6, "isNondestructing", kBool, {0x2043, 0x1000000}, 0},
      {154, "kelHasAttrLogInterface", kBool, {0x22001, 0x400}, 0x8},
      {258, "smbus", "Inventory::Smbus::Bus", {0x9a22143, 0x11000400}, 0x22, kNameArgument},
      {259, "mdioBus", "Inventory::Mdio::Bus", {0x9a22143, 0x11000400}, 0x22, kNameArgument},
    }},
    {"FpgaPin", "Kel::Entity",
     sizeof(Inventory::FpgaPin), kFpgaPinArguments, {
      {6, "isNondestructing", kBool, {0x2043, 0x1000000}, 0},
      {154, "kelHasAttrLogInterface", kBool, {0x22001, 0x400}, 0x8},
      {258, "gpioPin", "Inventory::GpioPin", {0x8220109, 0x40000400}, 0x2},
      {259, "fpgaName", kString, {0x220109, 0x40000400}, 0x2},
      {0, "fwkKey", kName, {0x200001, 0x400}, 0},
    }},
    {"SelvaneSlaveCard", "Inventory::SelvaneCardBase",
     sizeof(Inventory::SelvaneSlaveCard), kNameArgument, {
      {154, "kelHasAttrLogInterface", kBool, {0x22001, 0x400}, 0x8},
      {386, "standbyDomain", "Inventory::StandbyDomain", {0x8222143, 0x11000400}, 0x2, kDomainArguments},
      {387, "daughterDomain", "Inventory::DaughterDomain", {0x8222143, 0x11000400}, 0x2,
       kDomainArguments},
      {388, "mainPowerDomain", "Inventory::MainPowerDomain", {0x8222143, 0x11000400}, 0x2,
       kDomainArguments},
      {389, "powerController", "Inventory::PowerController", {0x9a22143, 0x1000400}, 0x22},
      {390, "pointOfLoad", "Inventory::PowerController", {0x9a22143, 0x1000400}, 0x22},
      {391, "invPowerController", "Inventory::PowerController", {0x8022002, 0}, 0},
      {392, "pinPowerGood", "Inventory::GpioPin", {0x8222143, 0x1000400}, 0x2},
      {393, "pinTempAlert", "Inventory::GpioPin", {0x8222143, 0x1000400}, 0x2},
      {394, "pinClkReset", "Inventory::GpioPin", {0x8222143, 0x1000400}, 0x2},
      {395, "pinFpgaReset", "Inventory::GpioPin", {0x8222143, 0x1000400}, 0x2},
      {396, "pinEcbPrimaryOn", "Inventory::GpioPin", {0x8222143, 0x1000400}, 0x2},
      {397, "pinPort1Upstream", "Inventory::GpioPin", {0x8222143, 0x1000400}, 0x2},
      {398, "pinPcieReset", "Inventory::GpioPin", {0x8222143, 0x1000400}, 0x2},
      {399, "pinPcieFatalErr", "Inventory::GpioPin", {0x8222143, 0x1000400}, 0x2},
      {400, "pinFpgaProgram", "Inventory::GpioPin", {0x8222143, 0x1000400}, 0x2},
      {401, "pinEjectorClosed", "Inventory::GpioPin", {0x8222143, 0x1000400}, 0x2},
      {402, "pinDpmAlert", "Inventory::GpioPin", {0x8222143, 0x1000400}, 0x2},
      {403, "pinSmbusEnable", "Inventory::GpioPin", {0x8222143, 0x1000400}, 0x2},
      {404, "pinPowerCycle", "Inventory::GpioPin", {0x8222143, 0x1000400}, 0x2},
      {405, "zcmPciHotpluggable", kBool, {0x222143, 0x1000400}, 0x2},
      {406, "fpgaCrcCriticalPin", "Inventory::FpgaPin", {0x9a22143, 0x11000400}, 0x22, kFpgaPinArguments},
      {407, "pciFpga", "Inventory::PciFpga", {0x9a22143, 0x1000400}, 0x22},
      {408, "partialReconfig", "Inventory::XilinxPartialReconfig", {0x9a22143, 0x1000400}, 0x22},
    }},
    {"SelvanePcieLinecard", "Inventory::SelvaneSlaveCard",
     sizeof(Inventory::SelvanePcieLinecard), kNameArgument, {
      {154, "kelHasAttrLogInterface", kBool, {0x22001, 0x400}, 0x8},
      {514, "minAddr", "Zorvik::EthAddr", {0x220143, 0x1000400}, 0x2},
      {515, "maxAddr", "Zorvik::EthAddr", {0x220143, 0x1000400}, 0x2},
    }},
    {"SelvanePcieFabriccard", "Inventory::SelvaneSlaveCard",
     sizeof(Inventory::SelvanePcieFabriccard), kNameArgument, {
      {154, "kelHasAttrLogInterface", kBool, {0x22001, 0x400}, 0x8},
      {514, "ecbFanOnPinId", kByte, {0x220143, 0x1000400}, 0x2},
      {515, "maxFanTrayMissingAllowed", kByte, {0x220143, 0x1000400}, 0x2},
      {516, "maxFanFailuresAllowed", kByte, {0x220143, 0x1000400}, 0x2},
    }},
    {"SelvaneSupervisor", "Inventory::SelvaneCardBase",
     sizeof(Inventory::SelvaneSupervisor), kNameArgument, {
      {154, "kelHasAttrLogInterface", kBool, {0x22001, 0x400}, 0x8},
      {386, "minAddr", "Zorvik::EthAddr", {0x220143, 0x1000400}, 0x2},
      {387, "maxAddr", "Zorvik::EthAddr", {0x220143, 0x1000400}, 0x2},
    }},
};
// clang-format on

std::string signature(std::vector<Kel::Name> const& types, std::vector<Kel::Name> const& names) {
  EXPECT_EQ(types.size(), names.size());
  std::string text;
  for (std::size_t i = 0; i < types.size(); ++i)
    text += types[i].str() + " " + names.at(i).str() + ";";
  return text;
}

void expectDefinition(Kel::KelType const& owner, Attribute const& expected) {
  SCOPED_TRACE(expected.name);
  auto const& actual =
      Kel::validPtr(owner.attrScope().attr(Kel::Name(expected.name)))->definition();
  auto const* const typeName = std::get_if<char const*>(&expected.type);
  EXPECT_EQ(actual.id, expected.id);
  EXPECT_EQ(actual.owner, &owner);
  EXPECT_EQ(actual.type,
            typeName ? Kel::KelType::typeNode(*typeName) : std::get<0>(expected.type)());
  EXPECT_EQ(actual.flags, expected.flags);
  EXPECT_EQ(actual.introspectionFlags.value(), expected.introspectionFlags);
  EXPECT_EQ(signature(actual.memberArgTypes, actual.memberArgNames), expected.memberArguments);

  bool const keyed = (expected.introspectionFlags & kIndexed) != 0;
  EXPECT_EQ(actual.keyType, keyed ? kName() : nullptr);
  EXPECT_EQ(actual.keyAttrName, keyed ? "name" : "");
  EXPECT_EQ(actual.keyAttr ? actual.keyAttr->name() : "", keyed ? "name" : "");
}

TEST(Introspection, EveryTypeAndAttributeIsDefinedWithItsTypeNumberAndFlags) {
  inFreshProcess([] {
    loadLibrary();
    for (Type const& expected : kTypes) {
      SCOPED_TRACE(expected.name);
      Kel::KelType const& type = inventoryType(expected.name);
      EXPECT_EQ(type.name().str(), expected.name);
      EXPECT_EQ(type.base(), Kel::KelType::typeNode(expected.base));
      EXPECT_EQ(type.size(), expected.size);
      EXPECT_TRUE(type.isEntity() && type.hasGenericIfSupport() && type.isNondestructing());
      EXPECT_EQ(signature(type.constructorArgTypeQ(), type.constructorArgNameQ()),
                expected.arguments);
      for (Attribute const& attribute : expected.attributes) expectDefinition(type, attribute);
    }
    auto const inherited =
        inventoryType("SelvanePcieLinecard").attrScope().attr(Kel::Name("smbus"));
    EXPECT_EQ(Kel::validPtr(inherited)->id(), 258);
  });
}

// One line each: a failure then shows the difference whole, where a list is cut off after 32 lines.
std::string joined(Lines const& lines) {
  std::string text;
  for (std::string const& line : lines) text += line + "\n";
  return text;
}

struct Transcript : Kel::IntrospectionReactor::Handler {
  static Kel::Ptr<Transcript> install() {
    auto transcript = Kel::makePtr<Transcript>();
    Kel::IntrospectionReactor::global()->handlerIs(transcript);
    return transcript;
  }

  void onNameSpace(char const* name) override { lines.emplace_back(name); }
  void onType(Kel::KelType const& type, Kel::KelType const& base) override {
    lines.push_back(type.name().str() + " : " + base.name().str());
  }
  void onAttr(Kel::KelAttr const& attr) override {
    lines.push_back(attr.definition().owner->name().str() + "." + attr.name().str());
  }
  void onAttrContextExit() override { lines.back() += ";"; }
  void onScopeExit() override { lines.emplace_back("end"); }

  Lines lines;
};

TEST(Introspection, TheReactorHearsEachTypeOnceWithItsInheritedAttributesFirst) {
  inFreshProcess([] {
    auto const transcript = Transcript::install();
    loadLibrary();

    Lines expected{"Inventory"};
    for (Type const& type : kTypes) {
      Kel::KelType const& base = *Kel::KelType::typeNode(type.base);
      expected.push_back(type.name + " : " + base.name().str());
      for (auto const& attr : base.attributeQ()) {
        expected.push_back(type.name + "." + attr->name().str() + ";");
      }
      for (Attribute const& own : type.attributes)
        expected.push_back(type.name + "." + own.name + ";");
      expected.emplace_back("end");
    }
    expected.emplace_back("end");
    EXPECT_EQ(joined(transcript->lines), joined(expected));

    Lines queue;
    for (auto const& attr : inventoryType("SelvaneSupervisor").attributeQ()) {
      queue.push_back(attr->name().str());
    }
    EXPECT_THAT(queue, ElementsAre("name", "isNondestructing", "smbus", "mdioBus",
                                   "kelHasAttrLogInterface", "minAddr", "maxAddr"));
  });
}

// The library's types under `base`, depth first and in the order of each queue.
std::string family(Kel::KelType const& base) {
  std::string text;
  for (auto const& type : base.derivedTypeQ()) {
    if (std::find(kTypeNames.begin(), kTypeNames.end(), type->name().view()) == kTypeNames.end())
      continue;
    text += type->name().str() + "(" + family(*type) + ")";
  }
  return text;
}

TEST(Introspection, DerivedTypesAreQueuedInTheOrderInWhichTheDefinitionAsksForThem) {
  inFreshProcess([] {
    loadLibrary();
    EXPECT_EQ(family(*Kel::Entity::_fwkType()),
              "FpgaPin()SelvaneCardBase("
              "SelvaneSlaveCard(SelvanePcieFabriccard()SelvanePcieLinecard())SelvaneSupervisor())");
  });
}

TEST(Introspection, WithTheReactorInactiveTheTypesAreRegisteredInOrderButNotDefined) {
  inFreshProcess([] {
    auto const transcript = Transcript::install();
    Kel::IntrospectionReactor::global()->isActiveIs(false);
    loadLibrary();
    EXPECT_THAT(transcript->lines, testing::IsEmpty());
    EXPECT_EQ(family(*Kel::Entity::_fwkType()),
              "SelvaneCardBase("
              "SelvaneSlaveCard(SelvanePcieLinecard()SelvanePcieFabriccard())SelvaneSupervisor())"
              "FpgaPin()");

    Kel::KelType const& type = inventoryType("SelvaneSupervisor");
    EXPECT_FALSE(type.attrScope().attr(Kel::Name("minAddr")));
    EXPECT_EQ(type.newEntity("card", nullptr)->attributeString(386), "minAddr");
  });
}

TEST(Introspection, FlagsHaveSixBits) {
  using Flags = Kel::KelAttr::KelAttrIntrospectionFlags;
  EXPECT_EQ(Flags(0x3f).value(), 0x3fU);
  EXPECT_THAT([] { return Flags(0x40); },
              testing::ThrowsMessage<Kel::RangeException>(
                  testing::StrEq("KelAttrIntrospectionFlags::value > 0x3f not allowed")));
}

}  // namespace
}  // namespace Testing
