/*
 * Builds, changes and takes down the root card by handing the card and a row of `Attr` to shared
 * helpers such as `assign`, `newMember` and `deleteMember`. The row says which attribute is meant,
 * so the SMBus and the MDIO methods differ only in row and types. A change runs from the mutator
 * through the helper to the reactors, among them the relays that pass it on to state adapters and
 * generic interfaces.
 */
#include <selvane/types/SelvaneCardBase.h>

#include <selvane/types/Mutators.h>
#include <selvane/types/Tables.h>

namespace Inventory {

SelvaneCardBase::SelvaneCardBase(Kel::Name name) : Entity(std::move(name)) {}

// For a fabric card this is the third destructor to run, and the card has been emptied by then. It
// does the work itself only for a card with no further library class.
SelvaneCardBase::~SelvaneCardBase() { dismantle(*this); }

Kel::Ptr<SelvaneCardBase> selvaneCardBaseFactory(Kel::Name name) {
  return Kel::makePtr<SelvaneCardBase>(std::move(name));
}

Kel::String8 SelvaneCardBase::attributeString(Kel::AttributeId id) const {
  return nameOfAttribute(*this, id);
}

// The cast is to the root class, so that a card of any class passes it. The reactors of derived
// classes narrow the type again in their own `notifier()`.
void SelvaneCardBase::NotifieeConst::notifierIs(Kel::Ptr<Kel::PtrInterface const> const& notifier) {
  rawNotifierIs(Kel::entityCast<SelvaneCardBase>(notifier.get()));
}

void SelvaneCardBase::isNondestructingIs(bool nondestructing) {
  assign(*this, Attr::isNondestructing, nondestructing);
}

// To announce the new bus, call `smbusNotify` with the same key afterwards. `smbusIs` is the
// choice where a taken name should give the existing bus instead of an exception.
Kel::Ptr<Smbus::Bus> SelvaneCardBase::newSmbus(Kel::Name key) {
  return newMember(*this, Attr::smbus, std::move(key));
}

void SelvaneCardBase::smbusDelAll() { deleteAll(*this, Attr::smbus); }

Kel::Ptr<Smbus::Bus> SelvaneCardBase::smbusDel(Kel::Name key) {
  return deleteMember(*this, Attr::smbus, key);
}

Kel::Ptr<Smbus::Bus> SelvaneCardBase::smbusDel(SmbusIterator& iterator) {
  return deleteMember(*this, Attr::smbus, iterator);
}

void SelvaneCardBase::smbusNotify(Kel::Name key) { notify(*this, Attr::smbus, key); }

Kel::Ptr<Smbus::Bus> SelvaneCardBase::smbusIs(Kel::Name key) {
  return findOrCreateMember(*this, Attr::smbus, std::move(key));
}

Kel::Ptr<Mdio::Bus> SelvaneCardBase::newMdioBus(Kel::Name key) {
  return newMember(*this, Attr::mdioBus, std::move(key));
}

void SelvaneCardBase::mdioBusDelAll() { deleteAll(*this, Attr::mdioBus); }

Kel::Ptr<Mdio::Bus> SelvaneCardBase::mdioBusDel(Kel::Name key) {
  return deleteMember(*this, Attr::mdioBus, key);
}

Kel::Ptr<Mdio::Bus> SelvaneCardBase::mdioBusDel(MdioBusIterator& iterator) {
  return deleteMember(*this, Attr::mdioBus, iterator);
}

void SelvaneCardBase::mdioBusNotify(Kel::Name key) { notify(*this, Attr::mdioBus, key); }

Kel::Ptr<Mdio::Bus> SelvaneCardBase::mdioBusIs(Kel::Name key) {
  return findOrCreateMember(*this, Attr::mdioBus, std::move(key));
}

}  // namespace Inventory
