// From the string representation of an entity, which <kel/entity/Path.h> describes, to the entity.
#pragma once

#include <kel/type/KelType.h>

namespace Kel {

/// Throws the `TypeException` that says that `strep` stands for something that is not of `type`.
[[noreturn]] KEL_EXPORT void cannotConvert(String8 const& strep, KelType const& type);

/// The entity at that path from the calling thread's root, or null if there is none. Throws
/// `TypeException` if it is not of `type`, and then `RangeException` if anything follows the path,
/// which ends at the first space or control character.
KEL_EXPORT Ptr<Entity> strepToValue(String8 const& strep, KelType const& type);

}  // namespace Kel
