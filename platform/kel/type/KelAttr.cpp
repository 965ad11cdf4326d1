#include <kel/type/KelAttr.h>

#include <kel/type/KelType.h>

namespace Kel {

KelAttr::KelAttrIntrospectionFlags::KelAttrIntrospectionFlags(unsigned value) : value_(value) {
  constexpr unsigned kSixBits = 0x3f;
  if (value > kSixBits) throwRangeException("KelAttrIntrospectionFlags::value > 0x3f not allowed");
}

Ptr<KelAttr> KelAttr::derivedCopy(Ptr<KelType const> const& derived) const {
  auto copy = makePtr<KelAttr>(name(), definition_);
  copy->definition_.owner = derived.get();
  return copy;
}

Ptr<KelAttr> KelAttr::attr(SharedString const& name) const noexcept {
  if (KelAttr* const own = attrs_.find(name)) return own;
  KelType const* const base = definition_.owner ? definition_.owner->base() : nullptr;
  return base ? base->attrScope().attr(name) : nullptr;
}

Ptr<KelAttr> KelAttr::attrIs(Name name, Ptr<KelType const> const& type, KelAttr const* keyAttr,
                             AttrFlags const& flags, AttributeId id) {
  auto added = makePtr<KelAttr>(std::move(name), Definition{.id = id,
                                                            .owner = definition_.owner,
                                                            .type = type.get(),
                                                            .flags = flags,
                                                            .keyAttr = keyAttr});
  attrs_.newMember(*added);
  return added;
}

Ptr<KelAttr> KelAttr::attrDel(Name const& name) noexcept {
  Ptr<KelAttr> removed = attrs_.find(name);
  if (removed) attrs_.deleteMemberG(*removed);
  return removed;
}

}  // namespace Kel
