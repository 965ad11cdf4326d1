// Symbols are hidden unless they are exported on purpose.
#pragma once

#define KEL_EXPORT __attribute__((visibility("default")))

/// For a class that is nested in an exported one, but is no part of the interface.
#define KEL_HIDDEN __attribute__((visibility("hidden")))
