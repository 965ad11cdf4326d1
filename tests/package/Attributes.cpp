// Prints the attributes as Soname.txt pins them. It names no symbol of libInvSelvaneCard: the
// flags of its package load it, and loading registers its types.
#include <kel/type/KelType.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> attributes(Kel::KelType const* type) {
  std::vector<std::string> lines;
  if (!type) return lines;
  for (auto const& attr : type->attributeQ()) {
    auto const& definition = attr->definition();
    lines.push_back(std::to_string(definition.id) + " " + attr->name().str() + " " +
                    definition.type->name().str());
  }
  return lines;
}

// A type queues copies of its base's attributes, which show only under the base. Its derived types
// follow in the order of their names, which does not hang on the order in which they registered.
void print(Kel::KelType const& type) {
  std::cout << type.name() << (type.base() ? " : " + type.base()->name().str() : "") << '\n';
  auto const inherited = attributes(type.base());
  for (auto const& line : attributes(&type)) {
    if (std::find(inherited.begin(), inherited.end(), line) == inherited.end())
      std::cout << "  " << line << '\n';
  }
  std::vector<Kel::KelType const*> derived;
  for (auto const& each : type.derivedTypeQ()) derived.push_back(each.get());
  std::stable_sort(derived.begin(), derived.end(),
                   [](auto const* a, auto const* b) { return a->name() < b->name(); });
  for (auto const* each : derived) print(*each);
}

}  // namespace

int main() { print(*Kel::Entity::_fwkType()); }
