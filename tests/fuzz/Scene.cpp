/*
 * Builds one card of each type, gives the cards and what they hold fixed ids on a connection, and
 * attaches the cards, so that a record can address them by number. The cards are filled first; the
 * first scene of a process then checks them against the attribute tables. After that each entity
 * gets an adapter and the next odd id from `number`. `drain` empties a link's output, which turns
 * an attached scene into the bytes that a peer would receive.
 */
#include <fuzz/Scene.h>

#include <kel/attrlog/Demuxer.h>
#include <selvane/types/Tables.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <utility>

namespace Testing {

using namespace Inventory;
using Kel::makePtr;

namespace {

template <class Row, class Entity>
bool holdsSomething(Row const& row, Entity const& entity) {
  if constexpr (Collection<Row>) {
    return !(entity.*row.field).empty();
  } else {
    return entity.*row.field != nullptr;
  }
}

/// Aborts, naming the rows, unless for each kind of container and reference among a class's own
/// rows a card of the scene has something in one of them. What a record does to a row of a kind is
/// made anew for each class.
void checkEveryKindOfEachClass(std::vector<Kel::Ptr<Kel::Entity>> const& cards) {
  forEachType([&]<class Entity>(std::type_identity<Entity>) {
    std::set<Kind> held;
    std::map<Kind, std::string> rows;
    forEachOwnRow<Entity>([&]<class Row>(Row const& row) {
      if constexpr (Container<Row> || Row::kind == Kind::Reference) {
        rows[Row::kind] += " " + std::to_string(row.id) + " " + std::string(row.name);
        for (auto const& card : cards) {
          // A card of a derived class counts too, as it has the rows of its bases.
          auto const* const typed = dynamic_cast<Entity const*>(card.get());
          if (typed && holdsSomething(row, *typed)) held.insert(Row::kind);
        }
      }
    });
    for (auto const& [kind, names] : rows) {
      if (held.contains(kind)) continue;
      std::cerr << "tests/fuzz/Scene.cpp: no card of " << Entity::Attr::qualifiedName
                << " has anything in" << names << '\n';
      std::abort();
    }
  });
}

}  // namespace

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

  // The order decides the ids: the five cards get 3 to 11, then these get 13 for `pin` up to 31
  // for the last. Anything put in between shifts the later ids, and saved inputs would address
  // other entities.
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
  static bool checked = false;
  // Has to come after the cards are filled. The flag is set before the check, and later scenes
  // skip it.
  if (!std::exchange(checked, true)) checkEveryKindOfEachClass(cards());
  // The cards have their ids before `attach` hands them to the link.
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
  // One flush may bring just a part when the output capacity is small, so this goes on until a
  // flush brings nothing.
  for (link.flush(); !link.output().empty(); link.flush()) {
    all.insert(all.end(), link.output().begin(), link.output().end());
    // Without this the output would not become empty and the loop would not end.
    link.consume(link.output().size());
  }
  return all;
}

}  // namespace Testing
