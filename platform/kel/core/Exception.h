// The exceptions that every part of the runtime uses. Replication and the generic interface add
// their own in <kel/attrlog/Exceptions.h> and <kel/generic/Exceptions.h>.
#pragma once

#include <kel/core/Export.h>

#include <stdexcept>
#include <string>

namespace Kel {

/// The base of everything that the runtime throws, `std::bad_alloc` aside.
class KEL_EXPORT Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// An argument lies outside what the operation accepts.
class KEL_EXPORT RangeException : public Exception {
 public:
  using Exception::Exception;
};

/// The name is taken by something else.
class KEL_EXPORT NameInUseException : public Exception {
 public:
  using Exception::Exception;
};

/// The object is in no state to do what was asked.
class KEL_EXPORT InternalException : public Exception {
 public:
  using Exception::Exception;
};

[[noreturn]] KEL_EXPORT void throwRangeException(std::string const& text);
[[noreturn]] KEL_EXPORT void throwNameInUseException(std::string const& text);
[[noreturn]] KEL_EXPORT void throwInternalException(std::string const& text);

}  // namespace Kel
