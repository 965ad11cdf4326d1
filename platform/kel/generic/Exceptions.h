// How a generic interface refuses a request. Each text says what kind of refusal it is.
#pragma once

#include <kel/core/Exception.h>

namespace Kel {

/// A const interface was asked to change something.
class KEL_EXPORT ConstException : public Exception {
 public:
  using Exception::Exception;
};

/// A key was given where none belongs.
class KEL_EXPORT BadIndexException : public Exception {
 public:
  using Exception::Exception;
};

/// A key, a value or an argument is missing, or is of the wrong type.
class KEL_EXPORT TypeException : public Exception {
 public:
  using Exception::Exception;
};

/// The attribute does not take that operation.
class KEL_EXPORT OpNotSupportedException : public Exception {
 public:
  using Exception::Exception;
};

/// A list has more elements than the constructor has arguments.
class KEL_EXPORT UnknownArgException : public Exception {
 public:
  using Exception::Exception;
};

/// The interface's type has no attribute of that name or number.
class KEL_EXPORT UnknownAttributeException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace Kel
