// The string representation of an entity: its path from the thread's root directory.
//
// A directory adds "/name" to a path, and an owner "/attribute/name", as in
// "/chassis/card1/smbus/bus0". Within a name, '/', '%', spaces and control characters are written
// as '%' and two hexadecimal digits. The empty name is a lone '%'.
#pragma once

#include <kel/entity/Entity.h>

#include <string>
#include <string_view>

namespace Kel {

inline constexpr char kPathSeparator = '/';

/// The entity's path. One that the root does not reach is shown by its name, and null as "(null)".
KEL_EXPORT String8 valueToStrepOfRawPtr(Entity const* entity);

template <class T>
String8 valueToStrep(Ptr<T> const& entity) {
  return valueToStrepOfRawPtr(entity.get());
}
inline String8 valueToStrep(SharedString const& text) noexcept { return text; }

/// The name that one step of a path stands for.
KEL_EXPORT Name nameFromPathStep(std::string_view step);

}  // namespace Kel
