#include <kel/type/IntrospectionReactor.h>

namespace Kel {

Ptr<IntrospectionReactor> IntrospectionReactor::global() {
  static auto* const instance = new IntrospectionReactor;  // Its first count is never given up.
  return instance;
}

Ptr<KelAttr> IntrospectionReactor::defNoninstantiatingAttr(
    Ptr<KelType> const& owner, Name const& name, Ptr<KelType const> const& type,
    Ptr<KelType const> const& keyType, KelAttr::AttrFlags const& flags,
    KelAttr::KelAttrIntrospectionFlags introspectionFlags, AttributeId id) {
  KelAttr& scope = validPtr(owner)->attrScope();
  scope.attrDel(name);
  Ptr<KelAttr> attr = scope.attrIs(name, type, nullptr, flags, id);
  attr->keyTypeIs(keyType.get());
  attr->introspectionFlagsIs(introspectionFlags);
  owner->attributeQEnq(attr);
  handleAttr(attr);
  handleAttrContextExit();
  return attr;
}

}  // namespace Kel
