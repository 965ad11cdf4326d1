// Replicates a card without naming any symbol of libInvSelvaneCard, which is the case that a linker
// gets wrong if it is left to itself.
#include <selvane/InvSelvaneCard.h>

#include <iostream>

int main() {
  Kel::KelType const* const type = Kel::KelType::typeNode("Inventory::SelvanePcieLinecard");
  if (!type) {
    std::cerr << "libInvSelvaneCard was not loaded\n";
    return 1;
  }
  auto const replicas = Kel::makePtr<Kel::Dir>("replicas");
  Kel::NboAttrLog::Connection sender(Kel::makePtr<Kel::Dir>("unused"));
  Kel::NboAttrLog::Connection receiver(replicas);
  sender.attach(type->newEntity("line1", nullptr));
  sender.flush();
  receiver.receive(sender.output());
  auto const replica = replicas->entity("line1");
  return replica && replica->fwkType() == type ? 0 : 1;
}
