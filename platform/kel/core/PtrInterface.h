// The base of every counted object.
#pragma once

#include <kel/core/Export.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Kel {

class KelType;

/// The number of an attribute. It means something only together with the class of an entity.
using AttributeId = std::int32_t;

/// The allocator and the threading switch of all counted objects.
class KEL_EXPORT VFPtrInterface {
 public:
  /// Makes reference counts atomic. Threads share the type descriptors, so set this before a
  /// second thread uses the runtime, and leave it set.
  static bool enableThreadSafePointers;

  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(void* memory, std::size_t /*size*/) { ::operator delete(memory); }
};

/// An object that lives while it is counted. It is born with a count of one, which `makePtr` hands
/// to the first `Ptr`. An object on the stack keeps that count, and so ends only with its scope.
class KEL_EXPORT PtrInterface : public VFPtrInterface {
 public:
  class NotifieeConst;
  class Notifiee;

  PtrInterface(PtrInterface const&) = delete;
  PtrInterface& operator=(PtrInterface const&) = delete;

  virtual void hasNotificationActiveIs(bool active);

  /// A nondestructing object outlives its last reference. Clearing the state at a count of zero
  /// destroys the object.
  virtual void isNondestructingIs(bool nondestructing);

  /// Called when the last reference has gone, before the destructor. An object that is counted or
  /// nondestructing when this returns lives on.
  virtual void zeroReferencesIs(bool zero);

  /// The descriptor of the object's exact type. Never null; descriptors are never destroyed.
  virtual KelType* fwkType() const;
  static KelType* _fwkType();

  virtual ~PtrInterface() = default;

  std::uint32_t referenceCount() const noexcept { return word() & kCountMask; }
  bool hasNotificationActive() const noexcept { return (word() & kNotificationActive) != 0; }
  bool isNondestructing() const noexcept { return (word() & kNondestructing) != 0; }
  bool kelMarkedForDeletion() const noexcept { return (word() & kMarkedForDeletion) != 0; }
  void kelMarkedForDeletionIs(bool marked) const noexcept { flagIs(kMarkedForDeletion, marked); }

  /// True from `zeroReferencesIs` to the end of the destructor. The object may be counted
  /// meanwhile, but no reference taken in its destructor may be kept.
  bool isDying() const noexcept { return dying_; }

  /// For `Ptr`, and for the few links that count their target only some of the time.
  [[gnu::always_inline]] void referenceInc() const noexcept {
    if (enableThreadSafePointers) [[unlikely]] {
      word_.fetch_add(1, std::memory_order_relaxed);
    } else {
      word_.store(word() + 1, std::memory_order_relaxed);
    }
  }
  [[gnu::always_inline]] void referenceDec() const noexcept {
    std::uint32_t after = 0;
    if (enableThreadSafePointers) [[unlikely]] {
      after = word_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    } else {
      after = word() - 1;
      word_.store(after, std::memory_order_relaxed);
    }
    if ((after & kCountMask) == 0) [[unlikely]] {
      onLastReference();
    }
  }

 protected:
  PtrInterface() = default;

  /// For a destructor that runs other code. An object on the stack has no last reference to say so.
  void markDying() noexcept { dying_ = true; }

 private:
  static constexpr std::uint32_t kCountMask = (1U << 29) - 1;
  static constexpr std::uint32_t kNotificationActive = 1U << 29;
  static constexpr std::uint32_t kNondestructing = 1U << 30;
  static constexpr std::uint32_t kMarkedForDeletion = 1U << 31;

  std::uint32_t word() const noexcept { return word_.load(std::memory_order_relaxed); }
  void flagIs(std::uint32_t flag, bool set) const noexcept {
    if (((word() & flag) != 0) != set) word_.fetch_xor(flag, std::memory_order_relaxed);
  }
  void onLastReference() const noexcept;

  mutable std::atomic<std::uint32_t> word_{1 | kNotificationActive};
  mutable bool dying_ = false;
};

}  // namespace Kel
