/*
 * Tabulates the pin attributes of a slave card, each row with a number, a name and the member
 * pointers that read and write the pin. Code that treats the pins alike loops over `kPins` and
 * applies `get` and `set` to a card with `.*`.
 */
#pragma once

#include <selvane/InvSelvaneCard.h>

#include <array>

namespace Testing {

struct Pin {
  Kel::AttributeId id;
  char const* name;
  // A const member, so that it can be called on the const card that `addSlaveCard` is given.
  Kel::Ptr<Inventory::GpioPin> (Inventory::SelvaneSlaveCard::*get)() const;
  void (Inventory::SelvaneSlaveCard::*set)(Kel::Ptr<Inventory::GpioPin> const&);
};

/// The pins of a slave card, written down apart from the library's own table.
inline constexpr auto kPins = [] {
  using Card = Inventory::SelvaneSlaveCard;
  // The array takes its size from the rows, so a new row needs no count changed.
  return std::to_array<Pin>({
      {392, "pinPowerGood", &Card::pinPowerGood, &Card::pinPowerGoodIs},
      {393, "pinTempAlert", &Card::pinTempAlert, &Card::pinTempAlertIs},
      {394, "pinClkReset", &Card::pinClkReset, &Card::pinClkResetIs},
      {395, "pinFpgaReset", &Card::pinFpgaReset, &Card::pinFpgaResetIs},
      {396, "pinEcbPrimaryOn", &Card::pinEcbPrimaryOn, &Card::pinEcbPrimaryOnIs},
      {397, "pinPort1Upstream", &Card::pinPort1Upstream, &Card::pinPort1UpstreamIs},
      {398, "pinPcieReset", &Card::pinPcieReset, &Card::pinPcieResetIs},
      {399, "pinPcieFatalErr", &Card::pinPcieFatalErr, &Card::pinPcieFatalErrIs},
      {400, "pinFpgaProgram", &Card::pinFpgaProgram, &Card::pinFpgaProgramIs},
      {401, "pinEjectorClosed", &Card::pinEjectorClosed, &Card::pinEjectorClosedIs},
      {402, "pinDpmAlert", &Card::pinDpmAlert, &Card::pinDpmAlertIs},
      {403, "pinSmbusEnable", &Card::pinSmbusEnable, &Card::pinSmbusEnableIs},
      {404, "pinPowerCycle", &Card::pinPowerCycle, &Card::pinPowerCycleIs},
  });
}();

}  // namespace Testing
