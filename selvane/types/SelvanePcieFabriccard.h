/*
 * Adds three byte-sized settings to the slave card, each with a getter, a setter and a callback. A
 * setter stores a changed value before it makes the callback, so a reactor reads the new value
 * from `notifier()`. `NotifieeConst` hands out a card that can only be read, and `Notifiee` one
 * that can be changed as well.
 */
#pragma once

#include <selvane/types/SelvaneSlaveCard.h>

namespace Inventory {

/// A PCIe fabric card: a slave card with fans.
class KEL_EXPORT SelvanePcieFabriccard : public SelvaneSlaveCard {
 public:
  class NotifieeConst;
  class Notifiee;
  class KelNboAttrLogSa;
  class KEL_HIDDEN GenericIf_;
  class KEL_HIDDEN _Type;
  // Being nested, it may reach the private fields below, which the setters name only through its
  // rows.
  struct KEL_HIDDEN Attr;

  explicit SelvanePcieFabriccard(Kel::Name name);

  Kel::KelType* fwkType() const override { return _fwkType(); }
  static Kel::KelType* _fwkType();
  ~SelvanePcieFabriccard() override;
  Kel::String8 attributeString(Kel::AttributeId id) const override;
  Kel::Ptr<Kel::Entity::KelNboAttrLogSa> kelNboAttrLogSaIs(
      Kel::Kel_BitSet flags, unsigned syncMode, Kel::Ptr<Kel::NboAttrLog::Out> const& out,
      Kel::PtrInterface* msgChannel) override;

  unsigned char ecbFanOnPinId() const { return ecbFanOnPinId_; }
  void ecbFanOnPinIdIs(unsigned char value);

  unsigned char maxFanTrayMissingAllowed() const { return maxFanTrayMissingAllowed_; }
  void maxFanTrayMissingAllowedIs(unsigned char value);

  /// 1 on a new card.
  unsigned char maxFanFailuresAllowed() const { return maxFanFailuresAllowed_; }
  // The argument is converted to 0 to 255 before the call, so 256 arrives as 0. On a new card a 1
  // changes nothing and calls nobody, while a 0 is a change.
  void maxFanFailuresAllowedIs(unsigned char value);

 private:
  unsigned char ecbFanOnPinId_ = 0;
  unsigned char maxFanTrayMissingAllowed_ = 0;
  unsigned char maxFanFailuresAllowed_ = 1;
};

class KEL_EXPORT SelvanePcieFabriccard::NotifieeConst : public SelvaneSlaveCard::NotifieeConst {
 public:
  // One bit of a byte: 16 here, beside 1 for the root class and 8 for the line card. A further
  // class needs a bit of its own, and 1 << 7 is the highest that fits.
  static constexpr std::uint8_t kClassTag = 1 << 4;

  NotifieeConst() noexcept { classTagIs(kClassTag); }

  /// Null if there is none, or if it is a card of another class.
  Kel::Ptr<SelvanePcieFabriccard const> notifier() const {
    return Kel::entityCast<SelvanePcieFabriccard>(rawNotifier());
  }

  // `FabriccardRelay` overrides these three and passes them on. A callback added here needs a line
  // there too, or state adapters and generic interfaces do not hear of it.
  virtual void onEcbFanOnPinId() {}
  virtual void onMaxFanTrayMissingAllowed() {}
  virtual void onMaxFanFailuresAllowed() {}
};

class KEL_EXPORT SelvanePcieFabriccard::Notifiee : public SelvanePcieFabriccard::NotifieeConst {
 public:
  // Hides the const version without overriding it: through a `NotifieeConst` reference the same
  // reactor still gives a const card.
  Kel::Ptr<SelvanePcieFabriccard> notifier() const {
    return Kel::entityCast<SelvanePcieFabriccard>(rawNotifier());
  }
};

/// A new card that has no parent. Never null.
KEL_EXPORT Kel::Ptr<SelvanePcieFabriccard> selvanePcieFabriccardFactory(Kel::Name name);

}  // namespace Inventory
