// What the tests of the readers share: an end of a link, a reactor, and a peer that is only bytes.
#pragma once

#include <gmock/gmock.h>
#include <kel/attrlog/Demuxer.h>
#include <support/Difference.h>
#include <support/Pump.h>
#include <support/Records.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace Testing {

using namespace Inventory;
using Kel::makePtr;
using Kel::Ptr;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StrEq;
using testing::Throws;
using testing::ThrowsMessage;
using testing::UnorderedElementsAre;

using Adapter = Kel::Entity::KelNboAttrLogSa;
using EntryState = Kel::Dir::Entry::State;
using SyncMode = Kel::StreamAdapter::SyncMode;

// The numbers on the wire, written down apart from the library's own table.
inline constexpr std::int32_t kIsNondestructing = 6, kSyncMode = 135, kOrphan = 136, kMarker = 139,
                              kWrapper = 144, kSmbus = 258, kMdioBus = 259, kStandbyDomain = 386,
                              kPowerController = 389, kPointOfLoad = 390, kInvPowerController = 391,
                              kPinPowerGood = 392, kHotpluggable = 405, kFpgaPin = 406,
                              kPciFpga = 407, kPartialReconfig = 408, kMinAddr = 514;
inline constexpr std::uint32_t kSynchronised = 1, kSynchronising = 2;

/// A connection and its directory. The connection can be ended, and another begun.
struct End {
  explicit End(Connection::Options const& options = {})
      : link(std::make_unique<Connection>(dir, options)) {}

  void reconnect() {
    link.reset();
    link = std::make_unique<Connection>(dir);
  }
  Ptr<Adapter> adapterOf(Ptr<Kel::Entity> const& entity) const {
    return Kel::validPtr(entity)->kelNboAttrLogSa(link->out());
  }
  std::uint64_t idOf(Ptr<Kel::Entity> const& entity) const {
    return Kel::validPtr(adapterOf(entity))->entityId().value();
  }
  EntryState stateOf(Kel::Name const& name) const {
    return Kel::validPtr(dir->entry(name))->state();
  }

  Ptr<Kel::Dir> dir = makePtr<Kel::Dir>("chassis");
  std::unique_ptr<Connection> link;
};

inline void pump(End& from, End& to, std::size_t pieceSize = kAllBytes) {
  pump(*from.link, *to.link, pieceSize);
}

/// The attribute number of each record in `bytes`.
inline std::vector<std::int32_t> numbersIn(Bytes const& bytes) {
  auto const u32At = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      value = value << 8 | std::to_integer<std::uint32_t>(bytes[i]);
    }
    return value;
  };
  constexpr std::size_t kLengthSize = 4, kNumberOffset = kLengthSize + 8;  // behind the entity id
  std::vector<std::int32_t> numbers;
  for (std::size_t at = 0; at < bytes.size(); at += kLengthSize + u32At(at)) {
    numbers.push_back(static_cast<std::int32_t>(u32At(at + kNumberOffset)));
  }
  return numbers;
}

/// Whether every state adapter that `entity` still has only keeps what changes in it for a next
/// connection.
inline bool onlyKeepsChanges(Kel::Entity const& entity) {
  for (auto const& notifiee : entity.notifiees()) {
    auto const* const reactor = notifiee.kelRawReactor();
    if (!reactor || !reactor->isStreamAdapter()) continue;
    auto const& adapter = static_cast<Kel::StreamAdapter const&>(*reactor);
    if (!adapter.keepsChanges() || adapter.nboAttrLogOut()) return false;
  }
  return true;
}

template <class Collection>
std::set<std::string> namesIn(Collection const& collection) {
  std::set<std::string> names;
  for (auto const& member : collection) names.insert(member->name().str());
  return names;
}

/// Notes what it hears of one attribute of each kind, and of every collection.
class Listener : public SelvaneSlaveCard::Notifiee {
 public:
  explicit Listener(Ptr<SelvaneCardBase> const& card) {
    notifierIs(card);
    isRegisteredNotifieeIs(true);
  }

  void onZcmPciHotpluggable() override { hear("zcmPciHotpluggable"); }
  void onPinPowerGood() override { hear("pinPowerGood"); }
  void onStandbyDomain() override { hear("standbyDomain"); }
  void onSmbus(Kel::Name key) override { hear("smbus " + key.str()); }
  void onMdioBus(Kel::Name key) override { hear("mdioBus " + key.str()); }
  void onFpgaCrcCriticalPin(Kel::Name key) override { hear("fpgaPin " + key.str()); }
  void onPowerController(Kel::Name key) override { hear("powerController " + key.str()); }
  void onPointOfLoad(Kel::Name key) override { hear("pointOfLoad " + key.str()); }
  void onPciFpga(Kel::Name key) override { hear("pciFpga " + key.str()); }
  void onPartialReconfig(Kel::Name key) override { hear("partialReconfig " + key.str()); }

  /// What it has heard since the last call.
  std::vector<std::string> heard() { return std::exchange(heard_, {}); }

  /// Runs after each callback.
  std::function<void()> reaction;

 private:
  void hear(std::string what) {
    heard_.push_back(std::move(what));
    if (reaction) reaction();
  }

  std::vector<std::string> heard_;
};

// The ids that the scripted peer has given out, and two that are free.
inline constexpr std::uint64_t kCardId = 101, kGpioId = 103, kControllerId = 105, kFpgaId = 107,
                               kBusId = 109, kDomainId = 111, kFpgaPinId = 113, kFreeId = 901,
                               kOtherFreeId = 903;

inline Bytes attachment(std::uint64_t id, std::string_view type, std::string_view name) {
  return directoryRecord(id) + orphan(id, type, name);
}

// The payloads of creation records.
inline Bytes bus(std::string_view name, std::uint64_t id) { return str(name) + u64(id); }
inline Bytes domain(std::string_view name, std::uint64_t id) {
  return str(name) + u64(0) + u64(id);
}
inline Bytes fpgaPin(std::string_view name, std::uint64_t gpioId, std::string_view fpgaName,
                     std::uint64_t id) {
  return str(name) + u64(gpioId) + str(fpgaName) + u64(id);
}

/// The head of a wrapper's payload.
inline Bytes wrapperHead(std::vector<std::int32_t> const& candidates,
                         std::uint16_t childIdOffset = 0) {
  Bytes head = u16(static_cast<std::uint16_t>(4 + 4 * candidates.size())) + u16(childIdOffset);
  for (std::int32_t const candidate : candidates) head = head + i32(candidate);
  return head;
}

/// An end whose peer is records made by hand. It has received a line card with one attribute of
/// each kind set.
struct ScriptedEnd : End {
  ScriptedEnd() {
    receive(attachment(kCardId, "Inventory::SelvanePcieLinecard", "card") +
            orphan(kGpioId, "Inventory::GpioPin", "gpio") +
            orphan(kControllerId, "Inventory::PowerController", "controller") +
            orphan(kFpgaId, "Inventory::PciFpga", "fpga") +
            record(kCardId, kSmbus, bus("bus", kBusId)) +
            record(kCardId, kStandbyDomain, domain("domain", kDomainId)) +
            record(kCardId, kPinPowerGood, u64(kGpioId)) +
            record(kCardId, kFpgaPin, fpgaPin("pin", kGpioId, "f0", kFpgaPinId)) +
            record(kCardId, kPciFpga, u64(kFpgaId)));
    card = dir->entity<SelvanePcieLinecard>("card");
    listener = makePtr<Listener>(Kel::validPtr(card));
  }

  void receive(Bytes const& bytes) { link->receive(bytes); }

  Ptr<SelvanePcieLinecard> card;
  Ptr<Listener> listener;
};

/// Gives `card` an adapter of a test's own class on `end`, under the peer's id.
template <class OwnAdapter>
Ptr<OwnAdapter> mount(End& end, Ptr<SelvaneSlaveCard> const& card, std::uint64_t id) {
  auto adapter =
      makePtr<OwnAdapter>(Kel::Kel_BitSet(), card, kSynchronised, end.link->out(), nullptr);
  adapter->doEntityIdIs(Kel::EntityId(id), end.link->out()->demuxer(), true);
  return adapter;
}

}  // namespace Testing
