#include <selvane/types/FpgaPin.h>

#include <selvane/types/Mutators.h>
#include <selvane/types/Tables.h>

namespace Inventory {

FpgaPin::FpgaPin(Kel::Name name, Kel::Ptr<GpioPin> const& gpioPin, Kel::String8 fpgaName)
    : Entity(std::move(name)), gpioPin_(gpioPin), fpgaName_(std::move(fpgaName)) {}

FpgaPin::~FpgaPin() { severLinks(); }

bool FpgaPin::hasSameConstructorArguments(Kel::Entity const& other) const {
  auto const* const pin = Kel::entityCast<FpgaPin>(&other);
  return pin && pin->gpioPin_ == gpioPin_ && pin->fpgaName_ == fpgaName_;
}

Kel::String8 FpgaPin::attributeString(Kel::AttributeId id) const {
  return nameOfAttribute(*this, id);
}

void FpgaPin::NotifieeConst::notifierIs(Kel::Ptr<Kel::PtrInterface const> const& notifier) {
  rawNotifierIs(Kel::entityCast<FpgaPin>(notifier.get()));
}

void FpgaPin::isNondestructingIs(bool nondestructing) {
  assign(*this, Attr::isNondestructing, nondestructing);
}

}  // namespace Inventory
