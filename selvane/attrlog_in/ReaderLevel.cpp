// Where the runtime enters the readers.
#include <selvane/attrlog_in/Readers.h>
#include <selvane/attrlog_in/Transactions.h>
#include <selvane/attrlog_out/AdapterLevel.h>
#include <selvane/types/Descriptors.h>

namespace Inventory {

using Kel::NboAttrLog::In;

template <class Entity, class Below>
void ReaderLevel<Entity, Below>::handleAttrDeserialization(
    Kel::AttributeId id, Kel::StreamAdapter::DeserializationOptions options, unsigned detail,
    Kel::Ptr<In> const& given) {
  handleRecord<Entity>(self(), id, options, detail, given);
}

template <class Entity, class Below>
void ReaderLevel<Entity, Below>::handleAttrTransaction(Kel::AttributeId id, TransactionType type,
                                                       unsigned detail) {
  Kel::FirstError notifications;
  handleMarker<Entity, Below>(self(), id, type, detail, notifications);
  notifications.rethrow();
}

template <class Entity, class Below>
void ReaderLevel<Entity, Below>::applyMarker(Kel::AttributeId id, TransactionType type,
                                             Kel::FirstError& notifications) {
  handleMarker<Entity, Below>(self(), id, type, 0, notifications);
}

template class ReaderLevel<SelvaneCardBase, Relayed<StateAdapter>>;
template class ReaderLevel<FpgaPin, Relayed<StateAdapter>>;
template class ReaderLevel<SelvaneSlaveCard, AdapterOf<SelvaneCardBase>>;
template class ReaderLevel<SelvanePcieLinecard, AdapterOf<SelvaneSlaveCard>>;
template class ReaderLevel<SelvanePcieFabriccard, AdapterOf<SelvaneSlaveCard>>;
template class ReaderLevel<SelvaneSupervisor, AdapterOf<SelvaneCardBase>>;

Kel::Ptr<Kel::Entity> SelvaneCardBase::_Type::newEntityFromAttrLog(Kel::Ptr<In> const& in) const {
  return readEntity<SelvaneCardBase>(in);
}

Kel::Ptr<Kel::Entity> FpgaPin::_Type::newEntityFromAttrLog(Kel::Ptr<In> const& in) const {
  return readEntity<FpgaPin>(in);
}

Kel::Ptr<Kel::Entity> SelvaneSlaveCard::_Type::newEntityFromAttrLog(Kel::Ptr<In> const& in) const {
  return readEntity<SelvaneSlaveCard>(in);
}

Kel::Ptr<Kel::Entity> SelvanePcieLinecard::_Type::newEntityFromAttrLog(
    Kel::Ptr<In> const& in) const {
  return readEntity<SelvanePcieLinecard>(in);
}

Kel::Ptr<Kel::Entity> SelvanePcieFabriccard::_Type::newEntityFromAttrLog(
    Kel::Ptr<In> const& in) const {
  return readEntity<SelvanePcieFabriccard>(in);
}

Kel::Ptr<Kel::Entity> SelvaneSupervisor::_Type::newEntityFromAttrLog(Kel::Ptr<In> const& in) const {
  return readEntity<SelvaneSupervisor>(in);
}

}  // namespace Inventory
