/*
 * Implements what a line card adds to a slave card, the two ends of its address range, each set
 * through `assign`.
 */
#include <selvane/types/SelvanePcieLinecard.h>

#include <selvane/types/Mutators.h>
#include <selvane/types/Tables.h>

namespace Inventory {

SelvanePcieLinecard::SelvanePcieLinecard(Kel::Name name) : SelvaneSlaveCard(std::move(name)) {}

SelvanePcieLinecard::~SelvanePcieLinecard() { dismantle(*this); }

Kel::Ptr<SelvanePcieLinecard> selvanePcieLinecardFactory(Kel::Name name) {
  return Kel::makePtr<SelvanePcieLinecard>(std::move(name));
}

Kel::String8 SelvanePcieLinecard::attributeString(Kel::AttributeId id) const {
  return nameOfAttribute(*this, id);
}

// Each end is stored and announced on its own, so the order matters to reactors that read both. To
// move a range of 10 to 20 up to 30 to 40, set the maximum first; otherwise they see 30 to 20 in
// between.
void SelvanePcieLinecard::minAddrIs(Zorvik::EthAddr const& address) {
  assign(*this, Attr::minAddr, address);
}

void SelvanePcieLinecard::maxAddrIs(Zorvik::EthAddr const& address) {
  assign(*this, Attr::maxAddr, address);
}

}  // namespace Inventory
