// Objects of which each thread has one.
#pragma once

#include <kel/core/PtrInterface.h>

namespace Kel {

/// Has `release(argument)` run when the calling thread ends, among the destructors of its
/// `thread_local` objects. Throws `std::bad_alloc` if that cannot be arranged.
///
/// A function-local `thread_local` would be a destroyed object to the destructors that run after
/// its own. This may be called from those too.
void atThreadEnd(void (*release)(void*), void* argument);

/// Has the calling thread count `object` until the thread ends. An object that is given to it by
/// the destructor of a static object lasts as long as the process.
void holdUntilThreadEnds(PtrInterface& object);

}  // namespace Kel
