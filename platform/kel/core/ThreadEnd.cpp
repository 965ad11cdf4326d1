#include <kel/core/ThreadEnd.h>

#include <cxxabi.h>

#include <new>

namespace Kel {

void holdUntilThreadEnds(PtrInterface& object) {
  static char inThisLibrary;  // Any address in it tells whose code must stay mapped.
  auto const release = [](void* held) { static_cast<PtrInterface*>(held)->referenceDec(); };
  // This is how the compiler itself registers the destructor of a `thread_local`.
  if (abi::__cxa_thread_atexit(release, &object, &inThisLibrary) != 0) throw std::bad_alloc();
  object.referenceInc();
}

}  // namespace Kel
