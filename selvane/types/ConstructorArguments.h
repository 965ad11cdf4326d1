// The constructor arguments that follow an entity's name. Each facet has one overload for each set.
// `of` gives those from which an entity was made, in the order of `values`.
#pragma once

#include <inventory/Types.h>
#include <selvane/types/FpgaPin.h>

#include <array>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace Inventory {

/// A constructor argument, as introspection sees it.
struct Parameter {
  std::string_view name;
  std::string_view type;
};

inline constexpr Parameter kNameParameter{"name", "Kel::Name"};

struct NoArguments {
  template <class Card, class Child>
  using FindOrCreate = Kel::Ptr<Child> (Card::*)(Kel::Name);
  static constexpr std::array parameters{kNameParameter};

  static NoArguments of(Kel::Entity const& /*entity*/) { return {}; }
  std::tuple<> values() const { return {}; }
};

struct DomainArguments {
  template <class Card, class Child>
  using FindOrCreate = Kel::Ptr<Child> (Card::*)(Kel::Name, Kel::Dir*);
  static constexpr std::array parameters{kNameParameter, Parameter{"parentDir", "Kel::Dir"}};

  static DomainArguments of(PowerDomain const& domain) { return {domain.parentDir()}; }
  auto values() const { return std::tuple(parentDir.get()); }

  Kel::Ptr<Kel::Dir> parentDir;
};

struct FpgaPinArguments {
  template <class Card, class Child>
  using FindOrCreate = Kel::Ptr<Child> (Card::*)(Kel::Name, Kel::Ptr<GpioPin> const&, Kel::String8);
  static constexpr std::array parameters{kNameParameter, Parameter{"gpioPin", "Inventory::GpioPin"},
                                         Parameter{"fpgaName", "Kel::String"}};

  static FpgaPinArguments of(FpgaPin const& pin) { return {pin.gpioPin(), pin.fpgaName()}; }
  auto values() const { return std::tie(gpioPin, fpgaName); }

  Kel::Ptr<GpioPin> gpioPin;
  Kel::String8 fpgaName;
};

template <class Entity>
using ArgumentsOf = std::conditional_t<
    std::is_same_v<Entity, FpgaPin>, FpgaPinArguments,
    std::conditional_t<std::is_base_of_v<PowerDomain, Entity>, DomainArguments, NoArguments>>;

/// Whether `Entity` has no arguments besides its name, or compares them itself. An orphan record
/// keeps an entity of the same type and name that `hasSameConstructorArguments` finds alike, and
/// `Kel::Entity`'s finds every one alike: a replica would keep a stale argument.
template <class Entity>
inline constexpr bool kComparesItsArguments =
    std::is_same_v<ArgumentsOf<Entity>, NoArguments> ||
    !std::is_same_v<decltype(&Entity::hasSameConstructorArguments),
                    bool (Kel::Entity::*)(Kel::Entity const&) const>;

}  // namespace Inventory
