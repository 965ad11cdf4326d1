#include <kel/generic/Strep.h>

#include <kel/entity/Dir.h>
#include <kel/entity/Path.h>
#include <kel/generic/GenericValue.h>

#include <algorithm>
#include <string>

namespace Kel {
namespace {

// Takes "/step" off the front of `path`.
Name nextStep(std::string_view& path) {
  path.remove_prefix(1);
  std::string_view const step = path.substr(0, path.find(kPathSeparator));
  path.remove_prefix(step.size());
  return nameFromPathStep(step);
}

Ptr<Entity> ownedChild(Entity& owner, Name const& attribute, Name const& name) {
  auto const attr = owner.fwkType()->attrScope().attr(attribute);
  if (!attr || attr->definition().memberArgNames.empty()) return nullptr;
  Ptr<GenericIf const> const key = attr->definition().keyType ? genericValue(name) : nullptr;
  auto const found = KelType::genericIf(&owner, true)
                         ->attributeOp({attr->id(), GenericIf::AttributeOp::Get}, key, nullptr);
  Ptr<Entity> child = entityOf<Entity>(found.get());
  return child && child->name() == name ? child : nullptr;
}

Ptr<Entity> resolve(std::string_view path) {
  if (!path.starts_with(kPathSeparator)) return nullptr;
  Ptr<Entity> entity = Dir::root();
  if (path.size() == 1) return entity;
  while (entity && !path.empty()) {
    Name const step = nextStep(path);
    if (auto const dir = dynamicPtrCast<Dir>(entity)) {
      entity = dir->entity(step);
    } else {
      entity = path.empty() ? nullptr : ownedChild(*entity, step, nextStep(path));
    }
  }
  return entity;
}

}  // namespace

void cannotConvert(String8 const& strep, KelType const& type) {
  GenericIf::throwTypeException("cannot convert " + strep.str() + " to " + type.name().str());
}

Ptr<Entity> strepToValue(String8 const& strep, KelType const& type) {
  std::string_view const text = strep.view();
  auto const endsPath = [](char character) { return static_cast<unsigned char>(character) <= ' '; };
  std::string_view const path(text.begin(), std::find_if(text.begin(), text.end(), endsPath));

  Ptr<Entity> entity = resolve(path);
  if (entity && !entity->fwkType()->isA(&type)) cannotConvert(strep, type);
  if (path.size() != text.size()) {
    throwRangeException("junk at column " + std::to_string(path.size()) + " deserializing " +
                        strep.str());
  }
  return entity;
}

Ptr<GenericIf> KelType::genericIfFromStrep(String8 const& strep, bool isConst) const {
  return genericIfForObject(strepToValue(strep, *this).get(), isConst);
}

}  // namespace Kel
