#include <kel/generic/GenericIf.h>

#include <kel/generic/Cursor.h>

#include <string>

namespace Kel {

String8 GenericIf::attributeString(AttributeId id) const {
  for (auto const& attr : genericIfType()->attributeQ()) {
    if (attr->id() == id) return attr->name();
  }
  throw UnknownAttributeException("unknown attribute: number " + std::to_string(id) + " of " +
                                  genericIfType()->name().str());
}

AttributeId GenericIf::attributeId(String8 const& name) const {
  if (auto const attr = genericIfType()->attrScope().attr(name)) return attr->id();
  throw UnknownAttributeException("unknown attribute: " + name.str() + " of " +
                                  genericIfType()->name().str());
}

Ptr<GenericIf> GenericIf::attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& key,
                                      Ptr<GenericIf> const& /*value*/) {
  checkConst(op);
  throwOpNotSupportedException(attributeString(op.id).view(), op.op, key != nullptr);
}

GenericIf::AttributeIteratorConst GenericIf::attributeIteratorConst(AttributeId id) const {
  throw OpNotSupportedException("operation not supported: " + attributeString(id).str() +
                                " is no collection");
}

GenericIf::AttributeIteratorConst GenericIf::attributeIteratorKeyConst(
    AttributeId id, Ptr<GenericIf const> const& /*key*/) const {
  return GenericIf::attributeIteratorConst(id);
}

void GenericIf::throwConstException(std::string_view text) {
  throw ConstException("const error: " + std::string(text));
}

void GenericIf::throwBadIndexAttrException(std::string_view attribute) {
  throw BadIndexException("bad index: " + std::string(attribute) + " takes no key here");
}

void GenericIf::throwTypeException(std::string_view subject) {
  throw TypeException("type error: " + std::string(subject));
}

void GenericIf::throwWrongType() const { throwTypeException(genericIfType()->name().view()); }

void GenericIf::throwOpNotSupportedException(std::string_view attribute, AttributeOp::OpId op,
                                             bool indexed) {
  throw OpNotSupportedException("operation not supported: code " + std::to_string(op) + " on " +
                                std::string(attribute) + (indexed ? " with a key" : ""));
}

void GenericIf::throwUnknownArgException(std::string_view subject) {
  throw UnknownArgException("unknown argument: too many for " + std::string(subject));
}

}  // namespace Kel
