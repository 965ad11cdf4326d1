#include <kel/core/Exception.h>

namespace Kel {

void throwRangeException(std::string const& text) { throw RangeException(text); }
void throwNameInUseException(std::string const& text) { throw NameInUseException(text); }
void throwInternalException(std::string const& text) { throw InternalException(text); }

}  // namespace Kel
