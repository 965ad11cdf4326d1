#include <kel/generic/ArgumentList.h>

namespace Kel {
namespace {

class ListType final : public KelType {
 public:
  ListType() : KelType("List", nullptr) { sizeIs(sizeof(GenericIf::List)); }

  using KelType::genericIf;
  Ptr<GenericIf> genericIf(void const* value, bool isConst) const override {
    if (!value) GenericIf::throwTypeException(name().view());
    return makePtr<GenericIf::List_>(*static_cast<GenericIf::List const*>(value), isConst);
  }
};

GenericIf::List const& listIn(GenericIf const* wrapped) {
  if (!dynamic_cast<GenericIf::List_ const*>(wrapped)) {
    GenericIf::throwTypeException("Kel::GenericIf::List_");
  }
  return *static_cast<GenericIf::List const*>(wrapped->valuePtr(GenericIf::List::_fwkType()));
}

}  // namespace

KelType* GenericIf::List::_fwkType() {
  static KelType* const type = publishType(makePtr<ListType>());
  return type;
}

Ptr<GenericIf> GenericIf::List_::genericIfClone() const {
  return makePtr<List_>(listIn(this), isConst());
}

Ptr<GenericIf> genericList(std::vector<Ptr<GenericIf>> elements) {
  return makePtr<GenericIf::List_>(GenericIf::List{std::move(elements)}, false);
}

ArgumentReader::ArgumentReader(GenericIf const* list) : list_(listIn(list)) {}

GenericIf const* ArgumentReader::next(std::string_view argument) {
  if (position_ == list_.elements.size()) GenericIf::throwTypeException(argument);
  return list_.elements[position_++].get();
}

void ArgumentReader::finish(std::string_view subject) const {
  if (position_ != list_.elements.size()) GenericIf::throwUnknownArgException(subject);
}

Name onlyNameArgument(GenericIf const* list, KelType const& type) {
  ArgumentReader arguments(list);
  Name name = arguments.nextValue<Name>("name");
  arguments.finish(type.name().view());
  return name;
}

Ptr<GenericIf> KelType::genericIf(GenericIf const* /*arguments*/, bool /*isConst*/) const {
  GenericIf::throwTypeException("a " + name().str() + " cannot be created from an argument list");
}

}  // namespace Kel
