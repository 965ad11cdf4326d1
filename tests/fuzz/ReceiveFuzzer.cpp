// Feeds hostile bytes to `Connection::receive`; Input.h says what an input is.
//
// Crashes and leaks are for the sanitizers to find, and hangs for libFuzzer's -timeout. An
// exception that is not documented is left uncaught. What else must hold is in the `require`s.
#include <fuzz/Input.h>
#include <fuzz/Scene.h>
#include <fuzz/Witness.h>
#include <kel/attrlog/Demuxer.h>
#include <support/Difference.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace Testing {
namespace {

using namespace Inventory;
using Kel::makePtr;

void require(bool holds, std::string_view what) {
  if (holds) return;
  std::cerr << "Broken: " << what << '\n';
  std::abort();
}

Connection::Options optionsOf(std::uint8_t setup) {
  Connection::Options options;
  if (setup & kNarrow) options.outputCapacity = 1;
  options.peerReadOnly = setup & kPeerReadOnly;
  options.writerDecides = setup & kWriterDecides;
  return options;
}

// The one entity that the record can change, apart from the directory. May be null.
Kel::Entity* addressee(Connection const& link, Bytes const& record) {
  Kel::EntityId const id(Kel::NboAttrLog::loadNumber<std::uint64_t>(&record[kEntityIdOffset]));
  Kel::StreamAdapter const* const adapter = link.out()->demuxer()->reactor(id);
  return adapter ? adapter->kelNotifierEntity() : nullptr;
}

struct Tantrum {};

// Throws from its callbacks, and its report throws again, so that `receive` throws the first of
// those once the record is done.
class Tantrums final : public SelvaneSlaveCard::Notifiee {
 public:
  /// Watches, from now on, each slave card of `dir` that it does not watch yet.
  static void watch(Kel::Dir const& dir, std::vector<std::unique_ptr<Tantrums>>& all) {
    for (auto const& entry : dir.entries()) {
      auto* const card = dynamic_cast<SelvaneSlaveCard*>(entry->ptr().get());
      auto const watches = [&](auto const& reactor) { return reactor->rawNotifier() == card; };
      if (card && std::ranges::none_of(all, watches)) {
        all.push_back(std::make_unique<Tantrums>(Kel::Ptr<SelvaneSlaveCard>(card)));
      }
    }
  }

  explicit Tantrums(Kel::Ptr<SelvaneSlaveCard> const& card) {
    isWeakReferenceIs(true);  // The witness sees the card die.
    notifierIs(card);
    isRegisteredNotifieeIs(true);
  }

 private:
  void onSmbus(Kel::Name /*key*/) override { throw Tantrum(); }
  void onMdioBus(Kel::Name /*key*/) override { throw Tantrum(); }
  void onStandbyDomain() override { throw Tantrum(); }
  void onMainPowerDomain() override { throw Tantrum(); }
  void onPowerController(Kel::Name /*key*/) override { throw Tantrum(); }
  void onPinPowerGood() override { throw Tantrum(); }
  void onZcmPciHotpluggable() override { throw Tantrum(); }
  void onFpgaCrcCriticalPin(Kel::Name /*key*/) override { throw Tantrum(); }
  void onPciFpga(Kel::Name /*key*/) override { throw Tantrum(); }
  void onNotificationException(Kel::AttributeId /*id*/) override { throw; }
};

// As `Connection.h` asks of a caller that goes on after an exception.
void receiveAll(Connection& link, ByteSpan bytes) {
  for (;; bytes = {}) {
    try {
      link.receive(bytes);
      return;
    } catch (Tantrum const&) {  // The record was applied.
    }
  }
}

// What a peer sends that attaches the scene.
Bytes const& sceneFromPeer() {
  static Bytes const bytes = [] {
    Connection peer(makePtr<Kel::Dir>("peer"));
    Scene const scene(peer);
    return drain(peer);
  }();
  return bytes;
}

// Passes on all that a directory holds. Whatever a peer has done to that, the relay's own records
// must be good ones.
class Relay {
 public:
  Relay(Kel::Ptr<Kel::Dir> dir, std::uint8_t setup, Witness& witness)
      : witness_(witness),
        tantrums_(setup & kTantrums),
        dir_(std::move(dir)),
        sender_(dir_, optionsOf(setup & ~kPeerReadOnly)) {
    finish();
  }

  void step() {
    std::erase_if(attached_, [&](auto const& entity) {
      if (!entity->parent()) sender_.detach(entity);
      return !entity->parent();
    });
    for (auto const& entry : dir_->entries()) {
      if (std::ranges::count(attached_, entry->ptr()) != 0) continue;
      sender_.attach(attached_.emplace_back(entry->ptr()));
    }
    sender_.flush();
    carry();
  }

  void finish() {
    step();
    for (sender_.flush(); !sender_.output().empty(); sender_.flush()) carry();
  }

  // Connection.h: a relay "ends this end's first sync only once its own copy is whole", and is "not
  // idle while its own copy is not whole yet, even if its own link has broken meanwhile". While the
  // peer's first sync of a card is still under way here, or was cut short, the relay owes its own
  // peer the rest.
  bool isSynchronising(Kel::Entity const& entity) const {
    auto const entry = dir_->entry(entity.name());
    return entry &&
           (entry->state() == Kel::Dir::Entry::State::Synchronising || !entry->isComplete());
  }

  void compare() const {
    require(sender_.idle() ||
                std::ranges::any_of(attached_,
                                    [&](auto const& entity) { return isSynchronising(*entity); }),
            "the relay comes to rest");
    require(replicas_->entries().size() == attached_.size(), "the relay passes on each entity");
    for (auto const& entity : attached_) {
      auto const card = Kel::dynamicPtrCast<SelvaneCardBase>(entity);
      if (!card || isSynchronising(*card)) continue;
      auto const replica = Kel::validPtr(replicas_->entity<SelvaneCardBase>(card->name()));
      std::string const lines = difference(*card, *replica);
      require(lines.empty(), "the replica behind the relay is equal\n" + lines);
    }
  }

 private:
  // Record by record, since any of them may make a replica nondestructing.
  void carry() {
    std::size_t const delivered = sender_.output().size();  // A reactor may add to it meanwhile.
    for (Bytes const& record : wholeRecords(sender_.output())) {
      witness_.watch(addressee(receiver_, record));
      if (tantrums_) Tantrums::watch(*replicas_, reactors_);
      receiveAll(receiver_, record);
      witness_.watchPins();
    }
    sender_.consume(delivered);
  }

  Witness& witness_;
  bool tantrums_;
  Kel::Ptr<Kel::Dir> dir_;
  Kel::Ptr<Kel::Dir> replicas_ = makePtr<Kel::Dir>("replicas");
  Connection sender_;
  Connection receiver_{replicas_};
  std::vector<Kel::Ptr<Kel::Entity>> attached_;
  std::vector<std::unique_ptr<Tantrums>> reactors_;
};

class Victim {
 public:
  Victim(std::uint8_t setup, Witness& witness)
      : setup_(setup), witness_(witness), link_(dir_, optionsOf(setup)) {
    if (hasOwnCards()) {
      Scene const scene(link_);
      for (auto const& card : scene.cards()) dir_->entryIs(card);
    } else {
      link_.receive(sceneFromPeer());
    }
    // As an earlier connection would have left it.
    auto const left = makePtr<SelvanePcieLinecard>("left");
    left->smbusIs("a");
    left->standbyDomainIs("a", nullptr);
    dir_->entryIs(left);

    witness_.watch(dir_.get());
    if (setup & kRelay) relay_.emplace(dir_, setup, witness);
  }

  /// `piece` completes `record`, and no other.
  void receiveRecord(Bytes const& record, ByteSpan piece) {
    link_.flush();
    require(hasOwnCards() || link_.output().empty(), "nothing is echoed");
    link_.consume(link_.output().size());

    witness_.watch(addressee(link_, record));
    Witness::State const before = witness_.state();
    bool const refused = refuses(piece);
    require(!refused || witness_.state() == before, "a bad record changes nothing");
    require(refused || !(setup_ & kPeerReadOnly), "a read-only peer's record is refused");
    witness_.watchPins();
    if (relay_) relay_->step();
  }

  void finish(ByteSpan rest) {
    require(drain(link_).empty() || hasOwnCards(), "nothing is echoed");
    if (setup_ & kTantrums) Tantrums::watch(*dir_, reactors_);
    try {
      receiveAll(link_, rest);
    } catch (Kel::ConnectionClosedException const&) {
    }
    if (!relay_) return;
    relay_->finish();
    relay_->compare();
  }

 private:
  bool hasOwnCards() const { return setup_ & (kOwnCards | kPeerReadOnly); }

  bool refuses(ByteSpan piece) {
    if (setup_ & kTantrums) Tantrums::watch(*dir_, reactors_);
    try {
      receiveAll(link_, piece);
      return false;
    } catch (Kel::AttrLogReferenceException const&) {
      return false;  // It was applied, with null in the reference's place.
    } catch (Kel::AttrLogException const&) {
    } catch (Kel::RangeException const&) {
    } catch (Kel::InternalException const& error) {
      require(setup_ & kPeerReadOnly, error.what());
    }
    return true;
  }

  std::uint8_t setup_;
  Witness& witness_;
  Kel::Ptr<Kel::Dir> dir_ = makePtr<Kel::Dir>("victim");
  Connection link_;
  std::vector<std::unique_ptr<Tantrums>> reactors_;
  std::optional<Relay> relay_;
};

void run(Input const& input, Witness& witness) {
  Victim victim(input.setup, witness);
  auto const lead = static_cast<std::ptrdiff_t>(input.cut % Kel::NboAttrLog::kMinRecordSize);
  for (std::size_t index = 0; index < input.records.size(); ++index) {
    Bytes const& record = input.records[index];
    Bytes piece(record.begin() + (index == 0 ? 0 : lead), record.end());
    if (index + 1 < input.records.size()) {
      Bytes const& next = input.records[index + 1];
      piece.insert(piece.end(), next.begin(), next.begin() + lead);
    }
    victim.receiveRecord(record, piece);
  }
  victim.finish(input.rest);
}

}  // namespace
}  // namespace Testing

// Defaults, which the command line overrides. Setting up the scene gives every input thousands of
// features, and the entropic schedule would spend most of the time on counting them.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static char defaults[][16] = {"-entropic=0", "-max_len=2048", "-timeout=20"};
  static std::vector<char*> arguments(*argv, *argv + *argc + 1);
  arguments.insert(arguments.begin() + 1, std::begin(defaults), std::end(defaults));
  *argc = static_cast<int>(arguments.size()) - 1;
  *argv = arguments.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  Testing::Witness witness;
  Testing::run(Testing::Input(std::as_bytes(std::span(data, size))), witness);
  Testing::require(witness.allDie(), "only a nondestructing entity outlives its holders");
  return 0;
}
