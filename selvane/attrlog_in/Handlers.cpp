// The readers of the six classes.
#include <selvane/attrlog_in/Readers.h>
#include <selvane/attrlog_in/Transactions.h>
#include <selvane/types/Descriptors.h>

namespace Inventory {

void SelvaneCardBase::KelNboAttrLogSa::handleAttrDeserialization(
    Kel::AttributeId id, DeserializationOptions options, unsigned detail,
    Kel::Ptr<Kel::NboAttrLog::In> const& given) {
  handleRecord<SelvaneCardBase>(*this, id, options, detail, given);
}

void SelvaneCardBase::KelNboAttrLogSa::handleAttrTransaction(Kel::AttributeId id,
                                                             AttrTransactionType type,
                                                             unsigned detail) {
  handleMarker<SelvaneCardBase>(*this, id, type, detail);
}

Kel::Ptr<Kel::Entity> SelvaneCardBase::_Type::newEntityFromAttrLog(
    Kel::Ptr<Kel::NboAttrLog::In> const& in) const {
  return readEntity<SelvaneCardBase>(in);
}

void FpgaPin::KelNboAttrLogSa::handleAttrDeserialization(
    Kel::AttributeId id, DeserializationOptions options, unsigned detail,
    Kel::Ptr<Kel::NboAttrLog::In> const& given) {
  handleRecord<FpgaPin>(*this, id, options, detail, given);
}

void FpgaPin::KelNboAttrLogSa::handleAttrTransaction(Kel::AttributeId id, AttrTransactionType type,
                                                     unsigned detail) {
  handleMarker<FpgaPin>(*this, id, type, detail);
}

Kel::Ptr<Kel::Entity> FpgaPin::_Type::newEntityFromAttrLog(
    Kel::Ptr<Kel::NboAttrLog::In> const& in) const {
  return readEntity<FpgaPin>(in);
}

void SelvaneSlaveCard::KelNboAttrLogSa::handleAttrDeserialization(
    Kel::AttributeId id, DeserializationOptions options, unsigned detail,
    Kel::Ptr<Kel::NboAttrLog::In> const& given) {
  handleRecord<SelvaneSlaveCard>(*this, id, options, detail, given);
}

void SelvaneSlaveCard::KelNboAttrLogSa::handleAttrTransaction(Kel::AttributeId id,
                                                              AttrTransactionType type,
                                                              unsigned detail) {
  handleMarker<SelvaneSlaveCard>(*this, id, type, detail);
}

Kel::Ptr<Kel::Entity> SelvaneSlaveCard::_Type::newEntityFromAttrLog(
    Kel::Ptr<Kel::NboAttrLog::In> const& in) const {
  return readEntity<SelvaneSlaveCard>(in);
}

void SelvanePcieLinecard::KelNboAttrLogSa::handleAttrDeserialization(
    Kel::AttributeId id, DeserializationOptions options, unsigned detail,
    Kel::Ptr<Kel::NboAttrLog::In> const& given) {
  handleRecord<SelvanePcieLinecard>(*this, id, options, detail, given);
}

void SelvanePcieLinecard::KelNboAttrLogSa::handleAttrTransaction(Kel::AttributeId id,
                                                                 AttrTransactionType type,
                                                                 unsigned detail) {
  handleMarker<SelvanePcieLinecard>(*this, id, type, detail);
}

Kel::Ptr<Kel::Entity> SelvanePcieLinecard::_Type::newEntityFromAttrLog(
    Kel::Ptr<Kel::NboAttrLog::In> const& in) const {
  return readEntity<SelvanePcieLinecard>(in);
}

void SelvanePcieFabriccard::KelNboAttrLogSa::handleAttrDeserialization(
    Kel::AttributeId id, DeserializationOptions options, unsigned detail,
    Kel::Ptr<Kel::NboAttrLog::In> const& given) {
  handleRecord<SelvanePcieFabriccard>(*this, id, options, detail, given);
}

void SelvanePcieFabriccard::KelNboAttrLogSa::handleAttrTransaction(Kel::AttributeId id,
                                                                   AttrTransactionType type,
                                                                   unsigned detail) {
  handleMarker<SelvanePcieFabriccard>(*this, id, type, detail);
}

Kel::Ptr<Kel::Entity> SelvanePcieFabriccard::_Type::newEntityFromAttrLog(
    Kel::Ptr<Kel::NboAttrLog::In> const& in) const {
  return readEntity<SelvanePcieFabriccard>(in);
}

void SelvaneSupervisor::KelNboAttrLogSa::handleAttrDeserialization(
    Kel::AttributeId id, DeserializationOptions options, unsigned detail,
    Kel::Ptr<Kel::NboAttrLog::In> const& given) {
  handleRecord<SelvaneSupervisor>(*this, id, options, detail, given);
}

void SelvaneSupervisor::KelNboAttrLogSa::handleAttrTransaction(Kel::AttributeId id,
                                                               AttrTransactionType type,
                                                               unsigned detail) {
  handleMarker<SelvaneSupervisor>(*this, id, type, detail);
}

Kel::Ptr<Kel::Entity> SelvaneSupervisor::_Type::newEntityFromAttrLog(
    Kel::Ptr<Kel::NboAttrLog::In> const& in) const {
  return readEntity<SelvaneSupervisor>(in);
}

}  // namespace Inventory
