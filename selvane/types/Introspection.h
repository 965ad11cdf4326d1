// What the library tells the runtime about its types.
#pragma once

#include <kel/type/KelAttr.h>
#include <kel/type/KelType.h>

#include <string_view>

namespace Inventory {

/// Defines the namespace, the six types and their attributes. It does nothing while the
/// introspection reactor is inactive, and nothing once it has begun.
void defineTypeIntrospection();

/// The descriptor that was looked up for an attribute when the library was loaded. Null if there
/// was none, and after the library's static objects have been destroyed.
Kel::Ptr<Kel::KelAttr const> attributeDescriptor(Kel::KelType const* type, std::string_view name);

}  // namespace Inventory
