// Constructor arguments as generic interfaces.
#pragma once

#include <kel/generic/GenericValue.h>

#include <string_view>
#include <vector>

namespace Kel {

/// Arguments by position. A null element stands for a null reference.
struct KEL_EXPORT GenericIf::List {
  static KelType* _fwkType();

  std::vector<Ptr<GenericIf>> elements;
};

class KEL_EXPORT GenericIf::List_ final : public GenericValue<List> {
 public:
  using GenericValue::GenericValue;

  Ptr<GenericIf> genericIfClone() const override;
};

KEL_EXPORT Ptr<GenericIf> genericList(std::vector<Ptr<GenericIf>> elements);

/// Takes the arguments of a list one by one. Each call throws `TypeException`, naming the argument,
/// if the list has ended.
class KEL_EXPORT ArgumentReader {
 public:
  /// `list` must outlive the reader. Throws `TypeException` unless it is a `List_`.
  explicit ArgumentReader(GenericIf const* list);

  /// The element must not be null.
  template <class T>
  T nextValue(std::string_view argument) {
    GenericIf const* const element = next(argument);
    if (!element) GenericIf::throwTypeException(argument);
    return valueOf<T>(*element);
  }

  template <class T>
  Ptr<T> nextEntity(std::string_view argument) {
    return entityOf<T>(next(argument));
  }

  /// Throws `UnknownArgException`, naming `subject`, if an element is left.
  void finish(std::string_view subject) const;

 private:
  GenericIf const* next(std::string_view argument);

  GenericIf::List const& list_;
  std::size_t position_ = 0;
};

/// The name in a list that must hold nothing else, for the constructor of `type`.
KEL_EXPORT Name onlyNameArgument(GenericIf const* list, KelType const& type);

}  // namespace Kel
