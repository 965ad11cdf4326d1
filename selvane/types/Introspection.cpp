#include <selvane/types/Introspection.h>

#include <kel/type/IntrospectionReactor.h>
#include <selvane/types/Tables.h>

#include <span>

namespace Inventory {
namespace {

using AttrFlags = Kel::KelAttr::AttrFlags;
using IntrospectionFlags = Kel::KelAttr::KelAttrIntrospectionFlags;

struct Flags {
  AttrFlags words;
  unsigned introspection;
};

constexpr unsigned kIndependent = IntrospectionFlags::isIndependentDomainAttr_;
constexpr unsigned kIndexed = IntrospectionFlags::hasInternalIndex_ | kIndependent;

constexpr Flags kNondestructingFlags{{0x2043, 0x1000000}, 0};
constexpr Flags kFunctionFlags{{0x22001, 0x400}, IntrospectionFlags::isFunction_};
constexpr Flags kKeyFlags{{0x200001, 0x400}, 0};
constexpr Flags kValueArgumentFlags{{0x220109, 0x40000400}, kIndependent};
constexpr Flags kReferenceArgumentFlags{{0x8220109, 0x40000400}, kIndependent};
constexpr Flags kWriteOnlyFlags{{0x8022002, 0}, 0};
constexpr Flags kValueFlags{{0x220143, 0x1000400}, kIndependent};
constexpr Flags kVirtualValueFlags{{0x222143, 0x1000400}, kIndependent};
constexpr Flags kReferenceFlags{{0x8222143, 0x1000400}, kIndependent};
constexpr Flags kOwnedSingletonFlags{{0x8222143, 0x11000400}, kIndependent};
constexpr Flags kOwnedCollectionFlags{{0x9a22143, 0x11000400}, kIndexed};
constexpr Flags kReferenceCollectionFlags{{0x9a22143, 0x1000400}, kIndexed};

// A row, without its type.
struct Attribute {
  Kel::AttributeId id;
  std::string_view name;
  Kind kind;
  Kel::KelType* type;
  std::span<Parameter const> memberParameters{};
};

Flags flagsOf(Attribute const& attribute, bool mutatorsAreVirtual) {
  switch (attribute.kind) {
    case Kind::Value:
      if (attribute.id == Kel::kIsNondestructingId) return kNondestructingFlags;
      return mutatorsAreVirtual ? kVirtualValueFlags : kValueFlags;
    case Kind::Reference:
      return kReferenceFlags;
    case Kind::OwnedSingleton:
      return kOwnedSingletonFlags;
    case Kind::OwnedCollection:
      return kOwnedCollectionFlags;
    case Kind::ReferenceCollection:
      return kReferenceCollectionFlags;
    case Kind::ConstructorArgument:
      return attribute.type->isEntity() ? kReferenceArgumentFlags : kValueArgumentFlags;
    case Kind::WriteOnly:
      return kWriteOnlyFlags;
    case Kind::Redefined:
      break;
  }
  return attribute.id == Kel::kFwkKeyId ? kKeyFlags : kFunctionFlags;
}

void addAttribute(Kel::IntrospectionReactor& reactor, Kel::KelType& owner,
                  Kel::Ptr<Kel::KelAttr> const& attr) {
  owner.attributeQEnq(attr);
  reactor.handleAttr(attr);
  reactor.handleAttrContextExit();
}

void defineContainer(Kel::IntrospectionReactor& reactor, Kel::KelType& owner,
                     Attribute const& attribute, Flags flags) {
  bool const keyed = attribute.kind != Kind::OwnedSingleton;
  Kel::KelAttr& scope = owner.attrScope();
  scope.attrDel(attribute.name);
  auto const keyAttr = keyed ? scope.attr(Kel::Name(kNameParameter.name)) : nullptr;
  auto const attr =
      scope.attrIs(attribute.name, attribute.type, keyAttr.get(), flags.words, attribute.id);

  if (keyed) attr->keyTypeIs(Kel::Name::_fwkType());
  for (Parameter const& parameter : attribute.memberParameters) {
    attr->memberArgNameQEnq(parameter.name);
    attr->memberArgTypeQEnq(parameter.type);
  }
  if (keyed) attr->keyAttrNameIs(kNameParameter.name);
  if (attribute.kind == Kind::OwnedCollection) attr->collectionFlagsIs(0);
  attr->introspectionFlagsIs(IntrospectionFlags(flags.introspection));
  addAttribute(reactor, owner, attr);
}

void openType(Kel::IntrospectionReactor& reactor, Kel::KelType& type, unsigned size,
              std::span<Parameter const> parameters) {
  reactor.handleType(&type, type.base());
  type.sizeIs(size);
  type.isEntityIs(true);
  type.hasGenericIfSupportIs(true);
  for (Parameter const& parameter : parameters) {
    type.constructorArgNameQEnq(parameter.name);
    type.constructorArgTypeQEnq(parameter.type);
  }
  for (Kel::KelType::AttributeQIteratorConst inherited(type.base()->attributeQ()); inherited;
       ++inherited) {
    addAttribute(reactor, type, inherited->derivedCopy(&type));
  }
}

template <class Entity>
void defineType(Kel::IntrospectionReactor& reactor) {
  Kel::KelType& type = *Entity::_fwkType();
  openType(reactor, type, sizeof(Entity), ArgumentsOf<Entity>::parameters);

  bool const mutatorsAreVirtual = !type.derivedTypeQ().empty();
  forEachOwnRow<Entity>([&]<class Row>(Row const& row) {
    Attribute attribute{row.id, row.name, Row::kind, Kel::typeOf<typename Row::Type>()};
    if constexpr (Owned<Row>) {
      attribute.memberParameters = ArgumentsOf<typename Row::Member>::parameters;
    }
    Flags const flags = flagsOf(attribute, mutatorsAreVirtual);
    if constexpr (Container<Row>) {
      defineContainer(reactor, type, attribute, flags);
    } else {
      reactor.defNoninstantiatingAttr(&type, row.name, attribute.type, nullptr, flags.words,
                                      IntrospectionFlags(flags.introspection), row.id);
    }
  });
  reactor.handleScopeExit();
}

}  // namespace

void defineTypeIntrospection() {
  static bool begun = false;
  if (begun) return;
  auto const reactor = Kel::IntrospectionReactor::global();
  if (!reactor->isActive()) return;
  begun = true;  // Each `_fwkType` below comes back here.

  // This order decides that of each base's `derivedTypeQ`.
  FpgaPin::_fwkType();
  SelvaneCardBase::_fwkType();
  SelvanePcieFabriccard::_fwkType();
  SelvanePcieLinecard::_fwkType();
  SelvaneSlaveCard::_fwkType();
  SelvaneSupervisor::_fwkType();

  reactor->handleNameSpace("Inventory");
  forEachType([&]<class Entity>(std::type_identity<Entity>) { defineType<Entity>(*reactor); });
  reactor->handleScopeExit();
}

}  // namespace Inventory
