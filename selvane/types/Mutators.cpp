#include <selvane/types/Mutators.h>

#include <string>

namespace Inventory {
void throwOtherArgument(Kel::Name const& name, std::string_view parameter,
                        Kel::String8 const& given, Kel::String8 const& current) {
  Kel::throwNameInUseException("Reinstantiating the entity with name " +
                               Kel::valueToStrep(name).str() +
                               " where constructor parameter attribute _" + std::string(parameter) +
                               " has a different value of " + given.str() +
                               " than the current value of " + current.str() + " not allowed");
}

// The closing quote has no partner, but callers may match the text.
void throwNullParameter(std::string_view type, std::string_view attribute) {
  std::string const name(attribute);
  Kel::throwRangeException("null _" + name + " parameter to mutator for " + std::string(type) +
                           "::" + name + " not allowed\"");
}

}  // namespace Inventory
