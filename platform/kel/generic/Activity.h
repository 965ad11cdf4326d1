// Deferred notification of generic clients.
#pragma once

#include <kel/core/ListRaw.h>
#include <kel/core/Ptr.h>

namespace Kel {

class Activity;
class GenericIf;

/// The part of an activity that is handed to `handleNotification`: all of it.
using ActivityConfig = Activity;

/// Where one generic interface stands with its activity.
class KEL_EXPORT ActivitySm : public ListLink {
 private:
  friend class Activity;
  friend class GenericIf;

  explicit ActivitySm(GenericIf& owner) noexcept : owner_(owner) {}

  GenericIf& owner_;
  Ptr<Activity> activity_;
  // The next handler that asks whether to defer was called by a replay, and not by a change.
  bool replayCalls_ = false;
};

/// Collects the notifications of the generic interfaces that were given it, until its owner runs
/// it. It does not keep them alive.
class KEL_EXPORT Activity : public PtrInterface {
 public:
  bool hasPending() const noexcept { return !pending_.empty(); }

  /// Replays each interface that has something deferred, once. What clients change meanwhile is
  /// deferred too. A client's exception comes out here: the rest of that interface's replay is
  /// dropped, and the other interfaces wait for the next call.
  void run();

 private:
  friend class GenericIf;

  ListRaw<ActivitySm> pending_;
};

}  // namespace Kel
