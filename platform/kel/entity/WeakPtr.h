// A link to an entity that neither keeps it alive nor dangles.
#pragma once

#include <kel/core/ListRaw.h>
#include <kel/core/PtrInterface.h>

namespace Kel {

/// The part of `WeakPtr` that needs no type. An entity lists the links that lead to it.
class KEL_EXPORT WeakLink : public ListLink {
 public:
  void sever() noexcept {
    unlink();
    target_ = nullptr;
  }

 protected:
  PtrInterface* target_ = nullptr;
};

/// Reads as null once the entity, a `T`, is gone. It never allocates.
template <class T>
class KEL_EXPORT WeakPtr : private WeakLink {
 public:
  WeakPtr() noexcept = default;
  explicit WeakPtr(T* entity) noexcept { reset(entity); }

  T* get() const noexcept { return static_cast<T*>(target_); }

  void reset(T* entity) noexcept {
    sever();
    target_ = entity;
    if (entity) entity->weakLinks_.pushBack(*this);
  }
};

}  // namespace Kel
