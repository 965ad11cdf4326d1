#include <kel/core/ThreadEnd.h>

#include <cxxabi.h>

#include <new>

namespace Kel {

void atThreadEnd(void (*release)(void*), void* argument) {
  static char inThisLibrary;  // Any address in it tells whose code must stay mapped.
  // This is how the compiler itself registers the destructor of a `thread_local`.
  if (abi::__cxa_thread_atexit(release, argument, &inThisLibrary) != 0) throw std::bad_alloc();
}

void holdUntilThreadEnds(PtrInterface& object) {
  atThreadEnd([](void* held) { static_cast<PtrInterface*>(held)->referenceDec(); }, &object);
  object.referenceInc();
}

}  // namespace Kel
