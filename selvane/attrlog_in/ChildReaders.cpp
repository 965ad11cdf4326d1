#include <selvane/attrlog_in/ChildReaders.h>

#include <kel/attrlog/Demuxer.h>

namespace Inventory {

Kel::EntityId peekChildId(StateAdapter const& adapter, Kel::NboAttrLog::In& in,
                          Kel::Entity const* current) {
  std::size_t const position = in.readPosition();
  Kel::EntityId const id = in.nextEntityId();
  in.readPositionIs(position);
  if (auto const* const demuxer = adapter.streamDemuxer()) demuxer->checkIncomingId(id, current);
  return id;
}

bool isNamesake(StateAdapter const& adapter, Kel::Entity* child, Kel::EntityId id) {
  auto const* const demuxer = adapter.streamDemuxer();
  return demuxer && demuxer->checkEphemeralEntityDeletion(child, id);
}

}  // namespace Inventory
