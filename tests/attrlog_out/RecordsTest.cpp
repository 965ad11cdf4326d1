// Every kind of record, byte for byte.
#include "Link.h"

#include <kel/attrlog/Demuxer.h>

#include <fstream>

namespace Testing {
namespace {

// The expected bytes are written in groups, field by field. Only the blanks between them are taken
// out, so another stray character would fail the comparison.
std::string digits(std::string text) {
  std::erase(text, ' ');
  return text;
}

// Gives the characters alone, without length or terminator, so the lengths in front are written by
// hand: `Inventory::GpioPin` has 18 characters, hence 00000012.
std::string ascii(std::string_view text) { return hex(std::as_bytes(std::span(text))); }

// `link` writes the bytes that are compared, while `other` only serves to fix ids. An entity whose
// id is compared needs it before `link` sends it.
class Records : public testing::Test {
 protected:
  /// Ids are random, but an entity keeps on `link` the one that it has on another connection.
  template <class Entity>
  Ptr<Entity> withId(std::uint64_t id, Ptr<Entity> entity) {
    entity->kelNboAttrLogSaIs(Bits::of(Bits::Muted), 1, other.out(), nullptr)
        ->doEntityIdIs(Kel::EntityId(id), other.out()->demuxer(), true);
    return entity;
  }

  /// One that is only referred to does not, so its id is chosen on `link` itself.
  template <class Entity>
  Ptr<Entity> withOwnId(std::uint64_t id, Ptr<Entity> entity) {
    entity->kelNboAttrLogSaIs({}, 1, link.out(), nullptr)
        ->doEntityIdIs(Kel::EntityId(id), link.out()->demuxer(), false);
    return entity;
  }

  template <class Entity = Card>
  Ptr<Entity> attached() {
    // The eight bytes of the id all differ, so a wrong byte order would show. The records of the
    // first sync are taken and dropped, which leaves `written()` with those of the test's own
    // changes.
    auto const card = withId(0xa1a2a3a4a5a6a7a9, makePtr<Entity>("c"));
    link.attach(card);
    link.flush();
    take(link);
    return card;
  }

  std::string written() { return hex(take(link)); }

  Connection other{makePtr<Kel::Dir>("other")};
  Connection link{makePtr<Kel::Dir>("local")};
};

using ChildId = Kel::MsgChannel::DeserializingEidAnchor;

TEST_F(Records, TheFirstSyncIsTheExampleOfTheFormatPage) {
  std::ifstream page(WIRE_FORMAT_PAGE);
  std::string line;
  while (std::getline(page, line) && line != "```text") continue;
  // On the page a `#` starts a remark. Without one, `find` gives `npos` and the whole line is
  // kept.
  std::string example;
  while (std::getline(page, line) && line != "```") example += line.substr(0, line.find('#'));

  auto const card = makePtr<SelvaneCardBase>("c");
  withId(0x13, card->smbusIs("b"));
  link.attach(withId(0x11, card));
  link.flush();
  EXPECT_EQ(written(), digits(example));
}

TEST_F(Records, BooleanAndSmallNumber) {
  auto const card = attached();
  card->zcmPciHotpluggableIs(true);
  card->maxFanFailuresAllowedIs(200);
  // The leading length leaves out its own four bytes: 8 for the id, 4 for the attribute, 11 for
  // the rest of the head, 1 for the value and 1 for the closing 03 make 25, or 0x19.
  EXPECT_EQ(written(),
            digits("00000019 a1a2a3a4a5a6a7a9 00000195 00 00000001 00000000 00 01 01 03"
                   "00000019 a1a2a3a4a5a6a7a9 00000204 00 00000001 00000000 00 01 c8 03"));
}

TEST_F(Records, Address) {
  attached<SelvaneSupervisor>()->maxAddrIs({0xf1, 2, 3, 4, 5, 6});
  EXPECT_EQ(
      written(),
      digits("0000001e a1a2a3a4a5a6a7a9 00000183 01 00000000 00000000 00 01 f10203040506 03"));
}

// A signed number keeps its width and its bits, as the wire's `i32` does, which `nextSigned` reads.
TEST_F(Records, SignedNumbersAsTheirUnsignedCounterpartsOfTheSameWidth) {
  writeRecord(*link.out(), {Kel::EntityId(0xa1), 600, Kel::NboAttrLog::kPayloadFields},
              std::int8_t{-2}, std::int16_t{-3}, std::int32_t{-4}, std::int64_t{5});
  EXPECT_EQ(written(), digits("00000027 00000000000000a1 00000258 01 00000000 00000000 00 01"
                              "  fe fffd fffffffc 0000000000000005 03"));
}

TEST_F(Records, ReferenceWithTheAnnouncementAndTheReleaseOfItsTarget) {
  auto const card = attached();
  card->pinPowerGoodIs(withOwnId(0x21, makePtr<GpioPin>("p")));
  // The announcement comes first, as the reference gives nothing but the id of its target. Of the
  // lengths, 0x16 covers the inner length and the name, 4 + 18 bytes.
  EXPECT_EQ(written(), digits("0000004a 0000000000000001 00000088 01 00000000 00000000 00 01"
                              "  01 00000016 00000012" +
                              ascii("Inventory::GpioPin") +
                              "  03 00000005 00000001 70  04 00000008 0000000000000021 03"
                              "00000020 a1a2a3a4a5a6a7a9 00000188 01 00000000 00000000 00 01"
                              "  0000000000000021 03"));

  card->pinPowerGoodIs(nullptr);
  link.flush();
  EXPECT_EQ(written(), digits("00000020 a1a2a3a4a5a6a7a9 00000188 01 00000000 00000000 00 01"
                              "  0000000000000000 03"
                              "00000018 0000000000000021 0000008a 00 00000000 00000000 00 01 03"));
}

TEST_F(Records, MemberAndItsDeletion) {
  auto const card = attached();
  auto const fpga = withOwnId(0x21, makePtr<PciFpga>("ab"));
  // Announces the fpga ahead of time. The next line drops that record, so the expected bytes start
  // with the member.
  fpga->entityId(link.out(), false, true, true);
  take(link);
  card->pciFpgaIs(fpga);
  card->pciFpgaDel("ab");
  // A deletion carries the negated attribute, fffffe69 being -407, and names the member by its key
  // instead of its id: length 2, then 6162.
  EXPECT_EQ(written(), digits("00000020 a1a2a3a4a5a6a7a9 00000197 01 00000000 00000000 00 01"
                              "  0000000000000021 03"
                              "0000001e a1a2a3a4a5a6a7a9 fffffe69 01 00000000 00000000 00 01"
                              "  00000002 6162 03"));
}

TEST_F(Records, DomainWithoutItsDirectoryAndItsAbsence) {
  auto const card = attached();
  auto const dir = makePtr<Kel::Dir>("dir");
  // The child that is made under the card while this anchor is in scope takes 0x31 as its id,
  // which would otherwise be random.
  ChildId const id(Kel::EntityId(0x31), card.get());
  card->standbyDomainIs("d", dir.get());
  card->standbyDomainDel();
  // The directory's place holds 0 although `dir` was passed. A single child needs no key to be
  // deleted, so the second record ends after its head.
  EXPECT_EQ(written(), digits("0000002d a1a2a3a4a5a6a7a9 00000182 01 00000000 00000097 00 01"
                              "  00000001 64 0000000000000000 0000000000000031 03"
                              "00000018 a1a2a3a4a5a6a7a9 fffffe7e 00 00000000 00000000 00 01 03"));
}

TEST_F(Records, FpgaPinAsAChildAndItsDeletion) {
  auto const card = attached();
  auto const gpioPin = withOwnId(0x21, makePtr<GpioPin>("g"));
  gpioPin->entityId(link.out(), false, true, true);
  take(link);
  ChildId const id(Kel::EntityId(0x31), card.get());
  card->fpgaCrcCriticalPinIs("p", gpioPin, "f");
  card->fpgaCrcCriticalPinDel("p");
  EXPECT_EQ(written(), digits("00000032 a1a2a3a4a5a6a7a9 00000196 01 00000000 00000097 00 01"
                              "  00000001 70 0000000000000021 00000001 66 0000000000000031 03"
                              "0000001d a1a2a3a4a5a6a7a9 fffffe6a 01 00000000 00000000 00 01"
                              "  00000001 70 03"));
}

TEST_F(Records, FpgaPinAsAnOrphan) {
  withOwnId(0x31, makePtr<FpgaPin>("p", nullptr, "f"))->entityId(link.out(), false, true, true);
  // Unlike a child's record, this one has the id in a part of its own behind the arguments. Those
  // take 5 + 8 + 5 bytes, or 0x12, with 0 for the null pin.
  EXPECT_EQ(written(), digits("00000057 0000000000000001 00000088 01 00000000 00000000 00 01"
                              "  01 00000016 00000012" +
                              ascii("Inventory::FpgaPin") +
                              "  03 00000012 00000001 70 0000000000000000 00000001 66"
                              "  04 00000008 0000000000000031 03"));
}

TEST_F(Records, AnOrphanNamesItsClassAndThenItsBases) {
  // Each name has its own length in front, and the outer length counts both: 4 + 28 for the
  // supervisor and 4 + 26 for the base make 62, or 0x3e.
  std::string const base = "0000001a" + ascii("Inventory::SelvaneCardBase");
  std::string const slave = "0000001b" + ascii("Inventory::SelvaneSlaveCard") + base;
  std::pair<Ptr<Kel::Entity>, std::string> const cases[] = {
      {makePtr<SelvaneSupervisor>("c"),
       "0000003e 0000001c" + ascii("Inventory::SelvaneSupervisor") + base},
      {makePtr<SelvaneSlaveCard>("c"), "0000003d" + slave},
      {makePtr<SelvanePcieLinecard>("c"),
       "0000005f 0000001e" + ascii("Inventory::SelvanePcieLinecard") + slave},
      {makePtr<SelvanePcieFabriccard>("c"),
       "00000061 00000020" + ascii("Inventory::SelvanePcieFabriccard") + slave},
  };
  for (auto const& [card, types] : cases) {
    card->entityId(link.out(), false, true, true);
    // The cards keep their random ids here, so only the stretch from the last byte of the head to
    // the arguments can be compared.
    EXPECT_THAT(written(), testing::HasSubstr(digits("01 01" + types + "03 00000005 00000001 63")));
  }
}

TEST_F(Records, AbortMarker) {
  auto const adapter = attached()->kelNboAttrLogSa(link.out());
  adapter->doThis();
  // The abort has to be pending before the handler runs. The marker names 407, and 999 itself
  // leaves no record.
  adapter->flowOut()->pendingAbortIs(407);
  adapter->handleAttrFlowOut(999);
  EXPECT_EQ(written(), digits("00000021 a1a2a3a4a5a6a7a9 0000008b 01 00000000 00000000 00 01"
                              "  00000197 01 00000000 03"));
}

}  // namespace
}  // namespace Testing
