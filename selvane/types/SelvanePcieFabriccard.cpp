/*
 * Implements what a fabric card adds to a slave card: each setter passes its value and its row of
 * `Attr` to `assign`, which stores a differing value and then tells the reactors.
 */
#include <selvane/types/SelvanePcieFabriccard.h>

#include <selvane/types/Mutators.h>
#include <selvane/types/Tables.h>

namespace Inventory {

SelvanePcieFabriccard::SelvanePcieFabriccard(Kel::Name name) : SelvaneSlaveCard(std::move(name)) {}

// Destructors run from the derived class to the base, so this one does the dismantling for a plain
// fabric card. Without the call it would fall to the slave card's destructor, when the three
// fields here are already gone.
SelvanePcieFabriccard::~SelvanePcieFabriccard() { dismantle(*this); }

Kel::Ptr<SelvanePcieFabriccard> selvanePcieFabriccardFactory(Kel::Name name) {
  return Kel::makePtr<SelvanePcieFabriccard>(std::move(name));
}

Kel::String8 SelvanePcieFabriccard::attributeString(Kel::AttributeId id) const {
  return nameOfAttribute(*this, id);
}

void SelvanePcieFabriccard::ecbFanOnPinIdIs(unsigned char value) {
  assign(*this, Attr::ecbFanOnPinId, value);
}

void SelvanePcieFabriccard::maxFanTrayMissingAllowedIs(unsigned char value) {
  assign(*this, Attr::maxFanTrayMissingAllowed, value);
}

void SelvanePcieFabriccard::maxFanFailuresAllowedIs(unsigned char value) {
  assign(*this, Attr::maxFanFailuresAllowed, value);
}

}  // namespace Inventory
