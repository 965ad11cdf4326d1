// Symbols are hidden unless they are exported on purpose.
#pragma once

#define KEL_EXPORT __attribute__((visibility("default")))

/// For what is no part of the interface, but would be exported with a class: one nested in it, or a
/// variable template that takes it as an argument.
#define KEL_HIDDEN __attribute__((visibility("hidden")))
