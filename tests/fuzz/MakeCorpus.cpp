// Writes the seed corpus, the same every time: `make_corpus tests/fuzz/corpus`. Run it again when
// the scene, an attribute or the wire format changes: until then the seeds fail a test.
//
// Each file is an `Input` whose stream is what a real connection sends while the scene is changed.
// Only the records that no connection sends are made by hand.
#include <fuzz/Input.h>
#include <fuzz/Scene.h>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace Testing {
namespace {

using namespace Inventory;
using Kel::makePtr;

template <class T, class... Arguments>
Kel::Ptr<T> numbered(Scene& scene, Arguments const&... arguments) {
  auto entity = makePtr<T>(arguments...);
  scene.number(entity);
  return entity;
}

std::uint64_t idOf(Scene const& scene, Kel::Ptr<Kel::Entity> const& entity) {
  return entity->kelNboAttrLogSa(scene.link.out())->entityId().value();
}

Bytes values(Scene& scene) {
  scene.supervisor->minAddrIs({1, 2, 3, 4, 5, 6});
  scene.line->maxAddrIs({6, 5, 4, 3, 2, 1});
  scene.slave->zcmPciHotpluggableIs(true);
  scene.fabric->ecbFanOnPinIdIs(7);
  scene.base->isNondestructingIs(true);
  scene.base->isNondestructingIs(false);
  scene.line->fpgaCrcCriticalPin("a")->isNondestructingIs(true);
  scene.line->fpgaCrcCriticalPin("a")->isNondestructingIs(false);
  return drain(scene.link);
}

Bytes references(Scene& scene) {
  scene.line->pinTempAlertIs(numbered<GpioPin>(scene, "b"));
  scene.line->powerControllerIs(numbered<PowerController>(scene, "a"));
  scene.slave->pciFpgaIs(numbered<PciFpga>(scene, "b"));
  scene.line->pinTempAlertIs(nullptr);
  scene.line->pointOfLoadDel("a");
  scene.fabric->partialReconfigDel("a");
  return drain(scene.link);
}

Bytes children(Scene& scene) {
  // A child takes the next of the scene's ids: the connection's own start at random.
  auto const add = [&](auto const& card, auto const& create) {
    Kel::MsgChannel::DeserializingEidAnchor const id(Kel::EntityId(scene.lastId += 2), card.get());
    create(*card);
  };
  add(scene.line, [](auto& card) { card.mdioBusIs("b"); });
  add(scene.line, [](auto& card) { card.standbyDomainIs("b", nullptr); });
  add(scene.line, [](auto& card) { card.mainPowerDomainIs("a", nullptr); });
  add(scene.line, [](auto& card) { card.fpgaCrcCriticalPinIs("b", nullptr, "g"); });
  scene.line->smbusDel("a");
  scene.line->standbyDomainDel();
  scene.line->fpgaCrcCriticalPinDel("a");
  return drain(scene.link);
}

// Two new children put a narrow relay behind, so that it sweeps the collection in which the power
// controller is replaced: the new one reaches the replica after a begin marker marked the old.
Bytes sweptReference(Scene& scene) {
  for (char const* key : {"b", "c"}) {
    Kel::MsgChannel::DeserializingEidAnchor const id(Kel::EntityId(scene.lastId += 2),
                                                     scene.line.get());
    scene.line->fpgaCrcCriticalPinIs(key, nullptr, "g");
  }
  scene.line->powerControllerIs(numbered<PowerController>(scene, "a"));
  return drain(scene.link);
}

Bytes sweeps(Scene& scene) {
  scene.line->kelNboAttrLogSa(scene.link.out())->doThis();
  return drain(scene.link);
}

Bytes attachments(Scene& scene) {
  auto const pin = numbered<GpioPin>(scene, "b");
  scene.link.detach(scene.base);
  scene.link.attach(pin);
  scene.link.attach(numbered<FpgaPin>(scene, "c", pin, "f"));
  scene.link.attach(numbered<StandbyDomain>(scene, "d", nullptr));
  scene.link.attach(numbered<SelvaneSupervisor>(scene, "base"));
  return drain(scene.link);
}

Bytes reconnection(Scene& scene) {
  auto const card = makePtr<SelvanePcieLinecard>("left");
  scene.number(card->standbyDomainIs("a", nullptr));
  scene.number(card);
  scene.link.attach(card);
  return drain(scene.link);
}

Bytes byHand(Scene& scene) {
  constexpr Kel::AttributeId kSmbus = 258;
  constexpr Kel::AttributeId kWrapper = Kel::NboAttrLog::kWrapperRecord;
  std::uint64_t const card = idOf(scene, scene.line);
  Bytes const head = u16(12) + u16(0) + i32(999);
  return syncMode(card, 2) +
         record(card, kWrapper, head + i32(kSmbus) + u32(0) + str("c") + u64(scene.lastId + 2)) +
         record(card, -kWrapper, head + i32(-kSmbus) + str("a")) +
         marker(card, kSmbus, Marker::Abort) + syncMode(card, 1);
}

// Their type names are too long for a mutation to hit on.
Bytes refused(Scene& scene) {
  std::uint64_t const id = scene.lastId + 2;
  return orphan(id, "Kel::Dir", "a") + directoryRecord(id) +
         orphan(id, "Inventory::SelvanePcieLinecard", "line");
}

struct Seed {
  char const* name;
  std::uint8_t setup;
  Bytes (*stream)(Scene&);
};

constexpr Seed kSeeds[] = {
    {"values", 0, values},
    {"values-read-only", kPeerReadOnly, values},
    {"references", kRelay, references},
    {"children", kRelay | kNarrow, children},
    {"children-own", kOwnCards | kNarrow | kWriterDecides, children},
    {"children-tantrums", kRelay | kTantrums, children},
    {"swept-reference", kRelay | kNarrow | kTantrums, sweptReference},
    {"sweeps", 0, sweeps},
    {"attachments", kRelay, attachments},
    {"reconnection", 0, reconnection},
    {"by-hand", 0, byHand},
    {"refused", 0, refused},
};

bool write(Seed const& seed, std::filesystem::path const& folder) {
  Connection link(makePtr<Kel::Dir>("source"));
  Scene scene(link);
  drain(link);
  Bytes const input = u8(seed.setup) + u8(0) + seed.stream(scene);
  std::ofstream file(folder / seed.name, std::ios::binary);
  file.write(reinterpret_cast<char const*>(input.data()), std::ssize(input));
  return file.flush().good();
}

}  // namespace
}  // namespace Testing

int main(int argc, char** argv) {
  for (Testing::Seed const& seed : Testing::kSeeds) {
    if (argc == 2 && write(seed, argv[1])) continue;
    std::cerr << "usage: make_corpus WRITABLE-FOLDER\n";
    return 1;
  }
}
