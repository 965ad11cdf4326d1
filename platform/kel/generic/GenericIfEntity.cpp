#include <kel/generic/GenericIfEntity.h>

namespace Kel {

void GenericIfEntity::notifierIs(Ptr<PtrInterface const> const& notifier) {
  bool const fits = notifier && notifier->fwkType()->isA(genericIfType());
  GenericIf::notifierIs(fits ? notifier : nullptr);
}

void* GenericIfEntity::valuePtr(KelType const* type) const {
  if (!genericIfType()->isA(type)) throwWrongType();
  return rawNotifier();
}

Ptr<GenericIf> GenericIfEntity::attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& key,
                                            Ptr<GenericIf> const& value) {
  checkConst(op);
  Entity& entity = heldEntity();
  String8 const attribute = attributeString(op.id);
  switch (op.id) {
    case kIsNondestructingId:
      return valueOp(attribute.view(), op, key, value, isConst(), entity.isNondestructing(),
                     [&](bool nondestructing) { entity.isNondestructingIs(nondestructing); });
    case kFwkKeyId:
    case kNameId:
      checkPlainGet(attribute.view(), op, key);
      return genericValue(entity.name(), isConst());
    case kHasAttrLogInterfaceId:
      checkPlainGet(attribute.view(), op, key);
      return genericValue(entity.kelHasAttrLogInterface(), isConst());
    default:
      return GenericIf::attributeOp(op, key, value);
  }
}

Ptr<GenericIf> GenericIfEntity::genericIfClone() const {
  return genericIfType()->genericIfForObject(rawNotifier(), isConst());
}

void GenericIfEntity::checkPlainGet(std::string_view attribute, AttributeOp const& op,
                                    Ptr<GenericIf const> const& key) {
  checkNoKey(attribute, key);
  if (op.op != AttributeOp::Get) throwOpNotSupportedException(attribute, op.op, false);
}

Name GenericIfEntity::nameIn(Ptr<GenericIf const> const& key) {
  if (!key) throwTypeException("name");
  return valueOf<Name>(*key);
}

void GenericIfEntity::throwNoEntity() const {
  throwInternalException("the " + genericIfType()->name().str() + " interface holds no entity");
}

Ptr<GenericIf> KelType::genericIfForObject(PtrInterface* object, bool isConst) const {
  if (!isA(Entity::_fwkType())) GenericIf::throwTypeException(name().str() + " is no entity type");
  auto result = makePtr<GenericIfEntity>(const_cast<KelType*>(this), isConst);
  result->notifierIs(object);
  return result;
}

Ptr<GenericIf> KelType::genericIf(PtrInterface* object, bool isConst) {
  return object ? object->fwkType()->genericIfForObject(object, isConst) : nullptr;
}

}  // namespace Kel
