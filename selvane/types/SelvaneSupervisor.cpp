/*
 * Implements the supervisor card by short calls into shared helpers, which get the card itself
 * and, for the two address setters, the attribute's row in `Attr`.
 */
#include <selvane/types/SelvaneSupervisor.h>

#include <selvane/types/Mutators.h>
#include <selvane/types/Tables.h>

namespace Inventory {

SelvaneSupervisor::SelvaneSupervisor(Kel::Name name) : SelvaneCardBase(std::move(name)) {}

// Runs in the destructor's body, while the two addresses and the whole base class still exist.
SelvaneSupervisor::~SelvaneSupervisor() { dismantle(*this); }

Kel::Ptr<SelvaneSupervisor> selvaneSupervisorFactory(Kel::Name name) {
  return Kel::makePtr<SelvaneSupervisor>(std::move(name));
}

Kel::String8 SelvaneSupervisor::attributeString(Kel::AttributeId id) const {
  return nameOfAttribute(*this, id);
}

void SelvaneSupervisor::minAddrIs(Zorvik::EthAddr const& address) {
  assign(*this, Attr::minAddr, address);
}

void SelvaneSupervisor::maxAddrIs(Zorvik::EthAddr const& address) {
  assign(*this, Attr::maxAddr, address);
}

}  // namespace Inventory
