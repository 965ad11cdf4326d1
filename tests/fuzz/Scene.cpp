#include <fuzz/Scene.h>

#include <kel/attrlog/Demuxer.h>

namespace Testing {

using namespace Inventory;
using Kel::makePtr;

Scene::Scene(Connection& link)
    : link(link),
      base(makePtr<SelvaneCardBase>("base")),
      supervisor(makePtr<SelvaneSupervisor>("supervisor")),
      slave(makePtr<SelvaneSlaveCard>("slave")),
      line(makePtr<SelvanePcieLinecard>("line")),
      fabric(makePtr<SelvanePcieFabriccard>("fabric")) {
  auto const pin = makePtr<GpioPin>("a");
  auto const controller = makePtr<PowerController>("a");
  auto const fpga = makePtr<PciFpga>("a");
  auto const region = makePtr<XilinxPartialReconfig>("a");
  slave->pinPowerGoodIs(pin);
  line->powerControllerIs(controller);
  line->pointOfLoadIs(controller);
  line->pciFpgaIs(fpga);
  fabric->partialReconfigIs(region);

  std::vector<Kel::Ptr<Kel::Entity>> const others{pin,
                                                  controller,
                                                  fpga,
                                                  region,
                                                  base->smbusIs("a"),
                                                  supervisor->mdioBusIs("a"),
                                                  line->smbusIs("a"),
                                                  line->smbusIs("b"),
                                                  line->standbyDomainIs("a", nullptr),
                                                  line->fpgaCrcCriticalPinIs("a", pin, "f")};
  for (auto const& card : cards()) number(card);
  for (auto const& entity : others) number(entity);
  for (auto const& card : cards()) link.attach(card);
}

void Scene::number(Kel::Ptr<Kel::Entity> const& entity) {
  Kel::NboAttrLog::Demuxer* const demuxer = link.out()->demuxer();
  auto const mode = static_cast<unsigned>(Kel::StreamAdapter::SyncMode::Synchronised);
  entity->kelNboAttrLogSaIs(demuxer->adapterFlags(), mode, link.out(), nullptr)
      ->doEntityIdIs(Kel::EntityId(lastId += 2), demuxer, false);
}

Bytes drain(Connection& link) {
  Bytes all;
  for (link.flush(); !link.output().empty(); link.flush()) {
    all.insert(all.end(), link.output().begin(), link.output().end());
    link.consume(link.output().size());
  }
  return all;
}

}  // namespace Testing
