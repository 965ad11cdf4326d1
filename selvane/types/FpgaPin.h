#pragma once

#include <inventory/Types.h>
#include <kel/entity/Notifiee.h>
#include <kel/type/KelType.h>

namespace Inventory {

/// A GPIO pin together with the name of its FPGA. Neither ever changes. It is usually made by
/// `SelvaneSlaveCard::fpgaCrcCriticalPinIs`.
class KEL_EXPORT FpgaPin : public Kel::Entity {
 public:
  class NotifieeConst;
  class Notifiee;
  class KelNboAttrLogSa;
  class KEL_HIDDEN GenericIf_;
  class KEL_HIDDEN _Type;
  struct KEL_HIDDEN Attr;

  /// `gpioPin` may be null.
  FpgaPin(Kel::Name name, Kel::Ptr<GpioPin> const& gpioPin, Kel::String8 fpgaName);

  /// As with a card, a replica that leaves in this state lives until its own program clears it.
  void isNondestructingIs(bool nondestructing) override;
  Kel::KelType* fwkType() const override { return _fwkType(); }
  static Kel::KelType* _fwkType();
  ~FpgaPin() override;
  Kel::String8 attributeString(Kel::AttributeId id) const override;
  bool kelHasAttrLogInterface() const override { return true; }
  Kel::Ptr<Kel::Entity::KelNboAttrLogSa> kelNboAttrLogSaIs(
      Kel::Kel_BitSet flags, unsigned syncMode, Kel::Ptr<Kel::NboAttrLog::Out> const& out,
      Kel::PtrInterface* msgChannel) override;
  bool hasSameConstructorArguments(Kel::Entity const& other) const override;

  /// May be null.
  Kel::Ptr<GpioPin> gpioPin() const { return gpioPin_; }
  Kel::String8 fpgaName() const { return fpgaName_; }

 private:
  Kel::Ptr<GpioPin> gpioPin_;
  Kel::String8 fpgaName_;
};

/// Watches an FPGA pin, as a `SelvaneCardBase::NotifieeConst` does a card.
class KEL_EXPORT FpgaPin::NotifieeConst : public Kel::Entity::NotifieeConst {
 public:
  static constexpr std::uint8_t kClassTag = 1 << 0;

  NotifieeConst() noexcept { classTagIs(kClassTag); }

  void notifierIs(Kel::Ptr<Kel::PtrInterface const> const& notifier) override;
  /// Null if there is none.
  Kel::Ptr<FpgaPin const> notifier() const { return Kel::entityCast<FpgaPin>(rawNotifier()); }

  virtual void onIsNondestructing() {}
};

class KEL_EXPORT FpgaPin::Notifiee : public FpgaPin::NotifieeConst {
 public:
  Kel::Ptr<FpgaPin> notifier() const { return Kel::entityCast<FpgaPin>(rawNotifier()); }
};

}  // namespace Inventory
