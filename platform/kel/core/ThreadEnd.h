// Objects of which each thread has one.
#pragma once

#include <kel/core/PtrInterface.h>

namespace Kel {

/// Has the calling thread count `object` until the thread ends.
///
/// A `thread_local Ptr` would do that once, and then be a destroyed object to the destructors that
/// run after its own. This may be called from those too. An object that is given to it by the
/// destructor of a static object lasts as long as the process.
void holdUntilThreadEnds(PtrInterface& object);

}  // namespace Kel
