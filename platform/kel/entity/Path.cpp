#include <kel/entity/Path.h>

#include <kel/entity/Dir.h>

#include <charconv>

namespace Kel {
namespace {

constexpr char kEscape = '%';
constexpr int kHexadecimal = 16;

std::string pathStep(std::string_view name) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  if (name.empty()) return {kEscape};
  std::string step;
  for (char const character : name) {
    auto const code = static_cast<unsigned char>(character);
    if (code <= ' ' || character == kPathSeparator || character == kEscape) {
      step += {kEscape, kDigits[code / kHexadecimal], kDigits[code % kHexadecimal]};
    } else {
      step += character;
    }
  }
  return step;
}

bool isRoot(Entity const& entity) {
  auto const* const dir = dynamic_cast<Dir const*>(&entity);
  return dir && dir->isRoot();
}

std::string pathOf(Entity const& entity) {
  Ptr<Entity> const parent = entity.parent();
  if (isRoot(entity)) return {kPathSeparator};
  if (!parent) return pathStep(entity.name().view());

  std::string path = pathOf(*parent);
  if (!isRoot(*parent)) path += kPathSeparator;
  if (entity.isOwnedChild()) {
    path += parent->attributeString(entity.parentAttrId()).str() + kPathSeparator;
  }
  return path + pathStep(entity.name().view());
}

}  // namespace

String8 Entity::fullName() const { return pathOf(*this); }

String8 valueToStrepOfRawPtr(Entity const* entity) {
  if (!entity) return "(null)";
  std::string const path = pathOf(*entity);
  return path.starts_with(kPathSeparator) ? path : pathStep(entity->name().view());
}

Name nameFromPathStep(std::string_view step) {
  constexpr std::size_t kEscapeLength = 3;
  if (step.size() == 1 && step.front() == kEscape) return {};
  std::string name;
  while (!step.empty()) {
    unsigned char code = 0;
    bool const escaped =
        step.size() >= kEscapeLength && step.front() == kEscape &&
        std::from_chars(step.data() + 1, step.data() + kEscapeLength, code, kHexadecimal).ptr ==
            step.data() + kEscapeLength;
    name += escaped ? static_cast<char>(code) : step.front();
    step.remove_prefix(escaped ? kEscapeLength : 1);
  }
  return name;
}

}  // namespace Kel
