// What happens when the library is loaded.
#include <selvane/types/Introspection.h>
#include <selvane/types/Tables.h>

#include <algorithm>
#include <array>

namespace Inventory {
namespace {

// The section from which a loader learns the library's types without running it.

constexpr std::size_t kSectionAlignment = 32;

// Calls `place(offset, name)` for each type, and returns the size of the section.
template <class Place>
constexpr std::size_t layOutTypeNames(Place const& place) {
  std::size_t offset = 0;
  forEachType([&]<class Entity>(std::type_identity<Entity>) {
    std::string_view const name = Entity::Attr::qualifiedName;
    std::size_t const size = name.size() + 1;
    while (size >= kSectionAlignment && offset % kSectionAlignment != 0) ++offset;
    place(offset, name);
    offset += size;
  });
  return offset;
}

constexpr auto typeNames() {
  std::array<char, layOutTypeNames([](std::size_t, std::string_view) {})> names{};
  layOutTypeNames([&](std::size_t offset, std::string_view name) {
    std::copy(name.begin(), name.end(), &names[offset]);
  });
  return names;
}

// One array for all the names: the compiler is free to reorder several.
[[gnu::used, gnu::section(".kel.type"), gnu::aligned(kSectionAlignment)]]  //
constinit auto typeSection = typeNames();

// The attribute descriptors that the library keeps.

template <class Entity, class Visit>
constexpr void forEachKeptAttribute(Visit const& visit) {
  forEachOwnRow<Entity>([&](auto const& row) {
    if (row.id == Kel::kHasAttrLogInterfaceId) visit("kelNboAttrLogSaForMsgChannel");
    visit(row.name);
  });
}

constexpr std::size_t keptAttributeCount() {
  std::size_t count = 0;
  forEachType([&]<class Entity>(std::type_identity<Entity>) {
    forEachKeptAttribute<Entity>([&](std::string_view) { ++count; });
  });
  return count;
}

struct KeptAttribute {
  Kel::KelType const* type = nullptr;
  std::string_view name;
  Kel::Ptr<Kel::KelAttr> descriptor;
};

// The descriptors are released at exit, last first. A static card may be changed even later.
constinit bool released = false;
constinit struct KeptAttributes : std::array<KeptAttribute, keptAttributeCount()> {
  ~KeptAttributes() { released = true; }
} keptAttributes{};

void staticInitTypes() {
  auto* kept = keptAttributes.data();
  forEachType([&]<class Entity>(std::type_identity<Entity>) {
    Kel::KelType const* const type = Entity::_fwkType();
    Kel::KelType::typeNodeIs(type, Entity::Attr::qualifiedName);
    forEachKeptAttribute<Entity>([&](std::string_view name) {
      *kept++ = {type, name, type->attrScope().attr(Kel::Name(name))};
    });
  });
  defineTypeIntrospection();
}

[[maybe_unused]] bool const initialised = (staticInitTypes(), true);

}  // namespace

Kel::Ptr<Kel::KelAttr const> attributeDescriptor(Kel::KelType const* type, std::string_view name) {
  if (released) return nullptr;
  for (KeptAttribute const& kept : keptAttributes) {
    if (kept.type == type && kept.name == name) return kept.descriptor;
  }
  return nullptr;
}

}  // namespace Inventory
