// What replication throws.
#pragma once

#include <kel/core/Exception.h>

namespace Kel {

/// The peer sent something that is not a valid record.
class KEL_EXPORT AttrLogException : public Exception {
 public:
  using Exception::Exception;
};

/// A record refers to an entity that does not fit where it stands.
class KEL_EXPORT AttrLogEntityException : public AttrLogException {
 public:
  using AttrLogException::AttrLogException;
};

/// A record names an id that stands for nothing at this end. Unlike other bad records it has been
/// applied, with null in that place, and the two ends differ.
class KEL_EXPORT AttrLogReferenceException : public AttrLogException {
 public:
  using AttrLogException::AttrLogException;
};

/// The open record was discarded, and is to be written again from its header.
class KEL_EXPORT AttrLogRecordException : public Exception {
 public:
  using Exception::Exception;
};

/// The entity has no id on this output yet, and cannot be given one now.
class KEL_EXPORT EntityIdUnavailableException : public Exception {
 public:
  using Exception::Exception;
};

/// An entity was changed, or attached, at an end that may not write. A change stays made, but is
/// not sent.
class KEL_EXPORT ReadOnlyException : public Exception {
 public:
  using Exception::Exception;
};

/// The connection can carry nothing more. The text says why.
class KEL_EXPORT ConnectionClosedException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace Kel
