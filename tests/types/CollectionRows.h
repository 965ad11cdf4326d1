// The named members of the seven collections, written down apart from the library's own table.
#pragma once

#include <selvane/InvSelvaneCard.h>

namespace Testing {

using Card = Inventory::SelvaneSlaveCard;

// Gives the accessors of one collection common names, so that a template over the row can run the
// same code for each collection. The rows with `kOwned` true share this form, and those with it
// false share the form of `PowerControllerRow`.
struct SmbusRow {
  using Member = Inventory::Smbus::Bus;
  using IteratorConst = Card::SmbusIteratorConst;
  static constexpr Kel::AttributeId kId = 258;
  static constexpr char const* kName = "smbus";
  // Where this is true, `create` and `is` take a key and the card makes the member from it.
  static constexpr bool kOwned = true;
  // The type is written out and not `auto`, so the pointer is to the non-const member without
  // parameters even if the name has overloads.
  static constexpr Card::SmbusIterator (Card::*iterator)() = &Card::smbusIterator;
  // `auto` can be deduced only while the name stands for a single function; an overload would stop
  // this from compiling.
  static constexpr auto delAll = &Card::smbusDelAll;
  static constexpr auto notify = &Card::smbusNotify;
  // `smbus` without an argument is the whole collection and with a key a single member, so this
  // and `find` make the call and leave the choice to overload resolution.
  static auto const& all(Card const& card) { return card.smbus(); }
  static auto find(Card const& card, Kel::Name const& key) { return card.smbus(key); }
  // `which` can be whatever the card's function accepts, such as a key or an iterator. It has a
  // name and so is passed on as an lvalue, even if the caller gave a temporary.
  static auto del(Card& card, auto&& which) { return card.smbusDel(which); }
  static auto create(Card& card, Kel::Name const& key) { return card.newSmbus(key); }
  static auto is(Card& card, Kel::Name const& key) { return card.smbusIs(key); }
};

struct MdioBusRow {
  using Member = Inventory::Mdio::Bus;
  using IteratorConst = Card::MdioBusIteratorConst;
  // 258 and 259 are numbers of the base card's attributes, which the slave card inherits; the
  // other rows have numbers from 389 on, which the base card does not name.
  static constexpr Kel::AttributeId kId = 259;
  static constexpr char const* kName = "mdioBus";
  static constexpr bool kOwned = true;
  static constexpr Card::MdioBusIterator (Card::*iterator)() = &Card::mdioBusIterator;
  static constexpr auto delAll = &Card::mdioBusDelAll;
  static constexpr auto notify = &Card::mdioBusNotify;
  static auto const& all(Card const& card) { return card.mdioBus(); }
  static auto find(Card const& card, Kel::Name const& key) { return card.mdioBus(key); }
  static auto del(Card& card, auto&& which) { return card.mdioBusDel(which); }
  // The key is all that is needed here, as for `smbus`.
  static auto create(Card& card, Kel::Name const& key) { return card.newMdioBus(key); }
  static auto is(Card& card, Kel::Name const& key) { return card.mdioBusIs(key); }
};

struct FpgaCrcCriticalPinRow {
  using Member = Inventory::FpgaPin;
  using IteratorConst = Card::FpgaCrcCriticalPinIteratorConst;
  static constexpr Kel::AttributeId kId = 406;
  static constexpr char const* kName = "fpgaCrcCriticalPin";
  static constexpr bool kOwned = true;
  static constexpr Card::FpgaCrcCriticalPinIterator (Card::*iterator)() =
      &Card::fpgaCrcCriticalPinIterator;
  static constexpr auto delAll = &Card::fpgaCrcCriticalPinDelAll;
  static constexpr auto notify = &Card::fpgaCrcCriticalPinNotify;
  static auto const& all(Card const& card) { return card.fpgaCrcCriticalPin(); }
  static auto find(Card const& card, Kel::Name const& key) { return card.fpgaCrcCriticalPin(key); }
  static auto del(Card& card, auto&& which) { return card.fpgaCrcCriticalPinDel(which); }
  // An FPGA pin takes two arguments besides its name. They are filled in with no GPIO pin and
  // "fpga", so that callers pass a key as in the other owned rows.
  static auto create(Card& card, Kel::Name const& key) {
    return card.newFpgaCrcCriticalPin(key, nullptr, "fpga");
  }
  // Passes the same arguments as `create`, so a member that either of them makes has the same
  // attributes.
  static auto is(Card& card, Kel::Name const& key) {
    return card.fpgaCrcCriticalPinIs(key, nullptr, "fpga");
  }
};

// The card is handed an existing member here and does not make it from a key: `powerControllerIs`
// takes a pointer to a controller. The row also has `entry` and `entryIterator`, which the owned
// rows lack, so a template over all rows must check `kOwned` with `if constexpr` before it names
// them.
struct PowerControllerRow {
  using Member = Inventory::PowerController;
  using IteratorConst = Card::PowerControllerIteratorConst;
  static constexpr Kel::AttributeId kId = 389;
  static constexpr char const* kName = "powerController";
  static constexpr bool kOwned = false;
  static constexpr Card::PowerControllerIterator (Card::*iterator)() =
      &Card::powerControllerIterator;
  // Has a type of its own, apart from `iterator`, so the two cannot be exchanged.
  static constexpr Card::KelPowerControllerIterator (Card::*entryIterator)() =
      &Card::kelPowerControllerIterator;
  static constexpr auto entry = &Card::kelPowerController;
  // In this row `create` and `is` are member pointers and not static functions. They are called as
  // `(card.*Row::is)(member)`, where an owned row has `Row::is(card, key)`.
  static constexpr auto create = &Card::newPowerController;
  static constexpr auto is = &Card::powerControllerIs;
  static constexpr auto delAll = &Card::powerControllerDelAll;
  static constexpr auto notify = &Card::powerControllerNotify;
  static auto const& all(Card const& card) { return card.powerController(); }
  static auto find(Card const& card, Kel::Name const& key) { return card.powerController(key); }
  static auto del(Card& card, auto&& which) { return card.powerControllerDel(which); }
};

// The member type is the same as in `PowerControllerRow`, so `Member` does not tell the two rows
// apart; `kId` and `kName` do.
struct PointOfLoadRow {
  using Member = Inventory::PowerController;
  using IteratorConst = Card::PointOfLoadIteratorConst;
  static constexpr Kel::AttributeId kId = 390;
  static constexpr char const* kName = "pointOfLoad";
  static constexpr bool kOwned = false;
  static constexpr Card::PointOfLoadIterator (Card::*iterator)() = &Card::pointOfLoadIterator;
  static constexpr Card::KelPointOfLoadIterator (Card::*entryIterator)() =
      &Card::kelPointOfLoadIterator;
  static constexpr auto entry = &Card::kelPointOfLoad;
  static constexpr auto create = &Card::newPointOfLoad;
  // A controller passed here goes to `pointOfLoad` alone; `powerController` is a separate
  // collection with its own number, 389.
  static constexpr auto is = &Card::pointOfLoadIs;
  static constexpr auto delAll = &Card::pointOfLoadDelAll;
  static constexpr auto notify = &Card::pointOfLoadNotify;
  static auto const& all(Card const& card) { return card.pointOfLoad(); }
  static auto find(Card const& card, Kel::Name const& key) { return card.pointOfLoad(key); }
  static auto del(Card& card, auto&& which) { return card.pointOfLoadDel(which); }
};

// The number jumps from 390 to 407 because the pins, `zcmPciHotpluggable` and `fpgaCrcCriticalPin`
// lie between.
struct PciFpgaRow {
  using Member = Inventory::PciFpga;
  using IteratorConst = Card::PciFpgaIteratorConst;
  static constexpr Kel::AttributeId kId = 407;
  static constexpr char const* kName = "pciFpga";
  static constexpr bool kOwned = false;
  static constexpr Card::PciFpgaIterator (Card::*iterator)() = &Card::pciFpgaIterator;
  static constexpr Card::KelPciFpgaIterator (Card::*entryIterator)() = &Card::kelPciFpgaIterator;
  // Like `delAll`, this compiles only while `kelPciFpga` has no overloads, whereas `pciFpga` has
  // two forms and needs the functions below.
  static constexpr auto entry = &Card::kelPciFpga;
  static constexpr auto create = &Card::newPciFpga;
  static constexpr auto is = &Card::pciFpgaIs;
  static constexpr auto delAll = &Card::pciFpgaDelAll;
  static constexpr auto notify = &Card::pciFpgaNotify;
  static auto const& all(Card const& card) { return card.pciFpga(); }
  static auto find(Card const& card, Kel::Name const& key) { return card.pciFpga(key); }
  static auto del(Card& card, auto&& which) { return card.pciFpgaDel(which); }
};

// The row's name follows the attribute and not the member type, which is `XilinxPartialReconfig`.
struct PartialReconfigRow {
  using Member = Inventory::XilinxPartialReconfig;
  using IteratorConst = Card::PartialReconfigIteratorConst;
  // Must agree with the number that the attribute tests expect for this name, as the rows are
  // written by hand.
  static constexpr Kel::AttributeId kId = 408;
  static constexpr char const* kName = "partialReconfig";
  static constexpr bool kOwned = false;
  static constexpr Card::PartialReconfigIterator (Card::*iterator)() =
      &Card::partialReconfigIterator;
  static constexpr Card::KelPartialReconfigIterator (Card::*entryIterator)() =
      &Card::kelPartialReconfigIterator;
  static constexpr auto entry = &Card::kelPartialReconfig;
  static constexpr auto create = &Card::newPartialReconfig;
  static constexpr auto is = &Card::partialReconfigIs;
  static constexpr auto delAll = &Card::partialReconfigDelAll;
  static constexpr auto notify = &Card::partialReconfigNotify;
  static auto const& all(Card const& card) { return card.partialReconfig(); }
  // Looks a member up by its key, while `all` gives the collection to walk through.
  static auto find(Card const& card, Kel::Name const& key) { return card.partialReconfig(key); }
  static auto del(Card& card, auto&& which) { return card.partialReconfigDel(which); }
};

}  // namespace Testing
