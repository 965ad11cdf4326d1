#include <kel/type/KelType.h>

#include <kel/entity/Dir.h>

#include <mutex>
#include <unordered_map>

namespace Kel {
namespace {

// One thread may load a library while another receives an entity.
struct Registry {
  std::mutex mutex;
  std::unordered_map<Name, KelType const*> types;
};

// Never destroyed, like the descriptors: static objects may need it until the process ends.
Registry& registry() {
  static auto* const instance = new Registry;
  return *instance;
}

KelType* newEntityType(Name name, KelType* base, unsigned size) {
  KelType* const type = publishType(makePtr<KelType>(std::move(name), base));
  type->sizeIs(size);
  type->isEntityIs(true);
  type->hasGenericIfSupportIs(true);
  type->inheritAttributes();
  return type;
}

KelType* defineEntity() {
  KelType* const type = newEntityType("Entity", PtrInterface::_fwkType(), sizeof(Entity));
  auto const define = [&](Name name, KelType* valueType, AttributeId id) {
    type->attributeQEnq(type->attrScope().attrIs(std::move(name), valueType, nullptr, {}, id));
  };
  define("isNondestructing", typeOf<bool>(), kIsNondestructingId);
  define("name", typeOf<Name>(), kNameId);
  define("kelHasAttrLogInterface", typeOf<bool>(), kHasAttrLogInterfaceId);
  return type;
}

}  // namespace

KelType::KelType(Name name, KelType* base)
    : base_(base), attrScope_(std::move(name), {.owner = this}) {}

KelType::~KelType() = default;

Ptr<Entity> KelType::newEntity(Name const& /*name*/, Dir* /*dir*/) const {
  throwRangeException("a " + name().str() + " cannot be created from a name");
}

void KelType::childAttrLogIs(Ptr<KelAttr const> const& attr, Ptr<PtrInterface> const& child,
                             Ptr<NboAttrLog::Out> const& out) const {
  if (!base_) throwRangeException(validPtr(attr)->name().str() + " holds no owned children");
  base_->childAttrLogIs(attr, child, out);
}

void KelType::typeNodeIs(KelType const* type, Name const& qualifiedName) {
  std::scoped_lock const lock(registry().mutex);
  if (registry().types.emplace(qualifiedName, type).first->second != type) {
    throwNameInUseException("another type is registered as " + qualifiedName.str());
  }
}

KelType const* KelType::typeNode(Name const& qualifiedName) {
  std::scoped_lock const lock(registry().mutex);
  auto const found = registry().types.find(qualifiedName);
  return found == registry().types.end() ? nullptr : found->second;
}

void KelType::attributeQEnq(Ptr<KelAttr> const& attr) {
  Name const& name = validPtr(attr)->name();
  std::erase_if(attributeQ_, [&](auto const& earlier) { return earlier->name() == name; });
  attributeQ_.push_back(attr);
}

void KelType::inheritAttributes() {
  if (!base_) return;
  for (auto const& attr : base_->attributeQ()) attributeQEnq(attr->derivedCopy(this));
}

KelType* publishType(Ptr<KelType> const& type) {
  type->isNondestructingIs(true);
  if (type->base()) type->base()->derivedTypeQEnq(type);
  return type.get();
}

KelType* PtrInterface::fwkType() const { return _fwkType(); }

KelType* PtrInterface::_fwkType() {
  static KelType* const type = publishType(makePtr<KelType>("PtrInterface", nullptr));
  return type;
}

KelType* Entity::_fwkType() {
  static KelType* const type = defineEntity();
  return type;
}

KelType* Dir::_fwkType() {
  static KelType* const type = newEntityType("Dir", Entity::_fwkType(), sizeof(Dir));
  return type;
}

namespace {

// A descriptor joins its base's queue when it is made, which must happen before there are threads.
[[maybe_unused]] bool const registered = [] {
  KelType::typeNodeIs(Entity::_fwkType(), "Kel::Entity");
  KelType::typeNodeIs(Dir::_fwkType(), "Kel::Dir");
  return true;
}();

}  // namespace
}  // namespace Kel
