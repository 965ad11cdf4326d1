#include <selvane/types/Mutators.h>

#include <kel/entity/Path.h>
#include <selvane/types/FpgaPin.h>

#include <string>

namespace Inventory {
namespace {

template <class T>
void checkSameArgument(Kel::Name const& name, std::string const& argument, T const& given,
                       T const& current) {
  if (given == current) return;
  Kel::throwNameInUseException(
      "Reinstantiating the entity with name " + Kel::valueToStrep(name).str() +
      " where constructor parameter attribute _" + argument + " has a different value of " +
      Kel::valueToStrep(given).str() + " than the current value of " +
      Kel::valueToStrep(current).str() + " not allowed");
}

}  // namespace

void checkSameArguments(FpgaPin const& existing, Kel::Ptr<GpioPin> const& gpioPin,
                        Kel::String8 const& fpgaName) {
  checkSameArgument(existing.name(), "gpioPin", gpioPin, existing.gpioPin());
  checkSameArgument(existing.name(), "fpgaName", fpgaName, existing.fpgaName());
}

// The closing quote has no partner, but callers may match the text.
void throwNullParameter(std::string_view type, std::string_view attribute) {
  std::string const name(attribute);
  Kel::throwRangeException("null _" + name + " parameter to mutator for " + std::string(type) +
                           "::" + name + " not allowed\"");
}

}  // namespace Inventory
