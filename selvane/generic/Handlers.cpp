#include <selvane/generic/Handlers.h>

namespace Inventory {

void announce(Kel::GenericIf& interface, Kel::AttributeId id) {
  if (!interface.kelOnAttribute(id) && id != Kel::kIsNondestructingId) interface.onAttribute(id);
}

void announceMember(Kel::GenericIf& interface, Kel::AttributeId id, PendingKey& pending,
                    Kel::Name const& key) {
  pending.lastKey = key;
  if (interface.kelOnAttribute(id, &pending.count)) return;
  interface.onAttribute(id, Kel::genericValue(key, interface.isConst()));
}

void replayCollection(Kel::GenericIf& interface, Kel::AttributeId id, PendingKey& pending,
                      bool whole) {
  unsigned char const count = std::exchange(pending.count, 0);
  if (whole || count > 1) {
    interface.onAttribute(id);
  } else if (count == 1) {
    announceMember(interface, id, pending, Kel::Name(pending.lastKey));
  }
}

}  // namespace Inventory
