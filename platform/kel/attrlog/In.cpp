/*
 * Gives record readers a bounded view of received bytes and turns entity ids in it into objects.
 * The constructor copies a payload into the input's own queue, and nextEntityOfType asks the
 * demuxer which adapter an id stands for. An id that resolves to nothing is remembered rather than
 * thrown at once, so the caller can later choose between the two throwing methods.
 */
#include <kel/attrlog/In.h>

#include <kel/attrlog/Demuxer.h>
#include <kel/attrlog/Exceptions.h>
#include <kel/type/KelType.h>

namespace Kel {
namespace NboAttrLog {
namespace {

// Enough for what one read from a socket usually brings, with the record that the last one cut.
constexpr std::size_t kUsualInputSize = std::size_t{256} * 1024;

std::string unknownIdText(Entity const& entity, AttributeId id, EntityId unknown) {
  return "attribute " + entity.attributeString(id).str() + " of " + entity.fullName().str() +
         " refers to entity id " + std::to_string(unknown.value()) + ", which is unknown here";
}

}  // namespace

In::In(Ptr<Demuxer> demuxer, std::span<std::byte const> payload)
    : demuxer_(std::move(demuxer)), received_(kUsualInputSize) {
  // Setting the view also clears unknownId_. The view must exist before overwrite fills it.
  payloadIs({received_.extend(payload.size()), payload.size()});
  overwrite(0, payload);
}

In::~In() = default;

bool In::isOpen() const noexcept { return demuxer_ && demuxer_->isOpen(); }

Entity* In::nextEntityOfType(KelType const* type) {
  EntityId const id = nextEntityId();
  StreamAdapter* const adapter = demuxer_ ? demuxer_->reactor(id) : nullptr;
  Entity* const entity = adapter ? adapter->kelNotifierEntity() : nullptr;
  if (!entity) {
    // Id 0 stored here equals the default, so a deliberate null reference passes checkReferences,
    // while an unresolved 7 makes it throw.
    unknownId_ = id;
  } else if (!entity->fwkType()->isA(type)) {
    throw AttrLogEntityException("Entity is the wrong type");
  }
  return entity;
}

void In::throwUnknownId(Entity const& entity, AttributeId id) const {
  throw AttrLogReferenceException(unknownIdText(entity, id, unknownId_));
}

void In::throwUnknownIdRefused(Entity const& entity, AttributeId id) const {
  throw AttrLogException(unknownIdText(entity, id, unknownId_));
}

}  // namespace NboAttrLog

Ptr<Entity> KelType::newEntityFromAttrLog(Ptr<NboAttrLog::In> const& /*in*/) const {
  throw AttrLogException("a " + name().str() + " cannot be replicated");
}

}  // namespace Kel
