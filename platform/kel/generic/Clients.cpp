// How a generic interface tells its clients: at once, or when its activity runs.
#include <kel/core/FirstError.h>
#include <kel/generic/Activity.h>
#include <kel/generic/GenericIf.h>

#include <algorithm>
#include <limits>

namespace Kel {

GenericIf::Audience::~Audience() = default;

GenericIf::Audience& GenericIf::audience() {
  if (!audience_) audience_.reset(new Audience{{}, ActivitySm(*this)});
  return *audience_;
}

void GenericIf::clientIs(Ptr<Client> const& client) {
  auto& clients = audience().clients;
  if (std::find(clients.begin(), clients.end(), validPtr(client)) == clients.end()) {
    clients.push_back(client);
  }
}

void GenericIf::clientDel(Ptr<Client> const& client) noexcept {
  Ptr<Client> const held = client;  // It dies once the list is whole again.
  if (audience_) std::erase(audience_->clients, held);
}

template <class Tell>
void GenericIf::tellClients(Tell const& tell) {
  if (!audience_) return;
  audience_->sm.replayCalls_ = false;  // What the clients change is no part of a replay.

  // A client may subscribe, unsubscribe and let go of the interface.
  Ptr<GenericIf> const self(this);
  auto const& subscribed = audience_->clients;
  FirstError error;
  for (Ptr<Client> const& client : std::vector(subscribed)) {
    if (std::find(subscribed.begin(), subscribed.end(), client) == subscribed.end()) continue;
    error.take([&] { tell(*client); });
  }
  error.rethrow();
}

void GenericIf::onAttribute(AttributeId id) {
  tellClients([&](Client& client) { client.onAttribute(id); });
}

void GenericIf::onAttribute(AttributeId id, Ptr<GenericIf const> const& key) {
  tellClients([&](Client& client) { client.onAttribute(id, key); });
}

void GenericIf::onNotificationException(AttributeId id) {
  // The change stays made, and the entity's other notifiees are still to hear of it.
  tellClients([&](Client& client) {
    try {
      client.onNotificationException(id);
    } catch (...) {
    }
  });
}

void GenericIf::activityIs(Ptr<Activity> const& activity) {
  ActivitySm& sm = audience().sm;
  sm.unlink();
  Ptr<Activity> const old = std::exchange(sm.activity_, activity);  // It may hold the interface.
  if (pendingAttribute_ == 0) return;
  if (activity) return activity->pending_.pushBack(sm);
  handleNotification(nullptr);
}

bool GenericIf::kelOnAttribute(AttributeId id, unsigned char* count) noexcept {
  ActivitySm* const sm = actsm();
  if (!sm || std::exchange(sm->replayCalls_, false)) return false;
  bool const deferred = static_cast<bool>(sm->activity_);
  if (deferred) defer(id);
  // A change that overtakes a deferred one has displaced its key, so it counts as well.
  if (count && (deferred || *count > 0) && *count < std::numeric_limits<unsigned char>::max()) {
    ++*count;
  }
  return deferred;
}

void GenericIf::defer(AttributeId id) noexcept {
  if (pendingAttribute_ == 0) {
    pendingAttribute_ = id;
  } else if (pendingAttribute_ != id && pendingAttribute_ != kAllAttributes) {
    pendingAttribute_ = kSeveralAttributes;
  }
  ActivitySm& sm = audience_->sm;
  if (!sm.isLinked()) sm.activity_->pending_.pushBack(sm);
}

void GenericIf::redispatch(ActivitySm* sm) noexcept {
  if (sm) sm->replayCalls_ = true;
}

GenericIf::Replaying::Replaying(GenericIf& interface) noexcept : interface_(&interface) {
  if (ActivitySm* const sm = interface.actsm()) sm->unlink();
}

GenericIf::Replaying::~Replaying() {
  if (ActivitySm* const sm = interface_->actsm()) sm->replayCalls_ = false;
}

void GenericIf::handleNotification(ActivityConfig* /*config*/) { pendingAttribute_ = 0; }

void Activity::run() {
  struct Batch {
    Ptr<Activity> activity;
    ListRaw<ActivitySm> due{};

    // Those whom an exception kept waiting go before what has come since.
    ~Batch() {
      while (ActivitySm* const later = activity->pending_.front()) due.pushBack(*later);
      while (ActivitySm* const sm = due.front()) activity->pending_.pushBack(*sm);
    }
  } batch{this};

  while (ActivitySm* const sm = pending_.front()) batch.due.pushBack(*sm);
  while (ActivitySm* const sm = batch.due.front()) {
    sm->unlink();
    sm->owner_.handleNotification(this);
  }
}

}  // namespace Kel
