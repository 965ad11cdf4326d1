// One process fills and changes a card. Another keeps a replica, and prints what it hears.
#include <selvane/InvSelvaneCard.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "SocketLink.h"

namespace {

using Card = Inventory::SelvanePcieFabriccard;

// The two processes take turns by cues on a second socket pair, which replication does not need.

void giveCue(int cues, std::string const& text) {
  if (::send(cues, text.data(), text.size(), MSG_NOSIGNAL) < 0) throw std::runtime_error("no peer");
}

// The cue sockets keep message boundaries, so one `recv` returns one whole cue, of up to 1024
// bytes. A size of 0 means that the peer has gone.
std::string awaitCue(int cues) {
  std::array<char, 1024> text;
  ssize_t const size = ::recv(cues, text.data(), text.size(), 0);
  if (size <= 0) throw std::runtime_error("no peer");
  return {text.data(), static_cast<std::size_t>(size)};
}

// All that this example sets. Collections have the same order in every process.
std::string describe(Card const& card) {
  std::ostringstream text;
  text << card.name() << ", buses";
  for (auto const& bus : card.smbus()) text << ' ' << bus->name();
  text << ", controllers";
  for (auto const& controller : card.powerController()) text << ' ' << controller->name();
  // The `+` turns a byte into an `int`, so that 64 is printed as a number and not as the character
  // `@`.
  text << ", alert pin " << (card.pinTempAlert() ? card.pinTempAlert()->name() : "none")
       << ", fan pin " << +card.ecbFanOnPinId() << ", fan failures "
       << +card.maxFanFailuresAllowed();
  return text.str();
}

void runWriter(int socket, int cues) {
  SocketLink link(socket, Kel::makePtr<Kel::Dir>("unused"),
                  {.outputCapacity = 4096, .peerReadOnly = true});
  auto const card = Inventory::selvanePcieFabriccardFactory("fabric1");
  card->smbusIs("bus0");
  card->powerControllerIs(Kel::makePtr<Inventory::PowerController>("core"));
  link.connection().attach(card);
  link.drain();
  // Waits for "watching". Changes made earlier could reach the reader as part of the first state,
  // and its printer would not report them.
  awaitCue(cues);

  card->smbusIs("bus1");
  card->smbusDel("bus0");
  card->maxFanFailuresAllowedIs(2);
  // The reader keeps reading until it sees this pin, and only then stalls.
  card->pinTempAlertIs(Kel::makePtr<Inventory::GpioPin>("gpio7"));
  link.drain();
  // Waits for "stalled". From here the reader leaves the data socket alone until it gets the next
  // cue.
  awaitCue(cues);

  // First the socket fills, then the output. From there on a change only marks its attribute.
  std::size_t mostWaiting = 0;
  for (int change = 1; change <= 1'000'000; ++change) {
    card->ecbFanOnPinIdIs(static_cast<unsigned char>(change));
    // Measured before the send, so that the peak is seen. `send` does not block: with the socket
    // full, it leaves the rest in the output.
    mostWaiting = std::max(mostWaiting, link.connection().output().size());
    if (change % 100 == 0) link.send();
  }
  std::cout << "writer: made 1000000 changes; at most " << mostWaiting
            << " bytes waited for the full socket\n"
            << "writer: has " << describe(*card) << std::endl;
  // This cue must come before `finish`. The reader is waiting for it and reads no data until then,
  // while `finish` cannot drain the link until the reader reads, so the other order would leave
  // both waiting.
  giveCue(cues, describe(*card));
  link.finish();
}

struct Printer : Card::NotifieeConst {
  using NotifieeConst::onSmbus;
  // The call carries only the key, so a lookup tells the two cases apart: `bus1` is found and
  // "came", `bus0` is not found and "went".
  void onSmbus(Kel::Name key) override {
    std::cout << "reader: " << key << (notifier()->smbus(key) ? " came\n" : " went\n");
  }
  void onMaxFanFailuresAllowed() override {
    std::cout << "reader: " << +notifier()->maxFanFailuresAllowed() << " fans may fail\n";
  }
  // The pin may also have been taken away, so null is handled.
  void onPinTempAlert() override {
    auto const pin = notifier()->pinTempAlert();
    std::cout << "reader: the alert pin is " << (pin ? pin->name() : "none") << '\n';
  }
  void onEcbFanOnPinId() override { ++fanPinChanges; }

  int fanPinChanges = 0;
};

void runReader(int socket, int cues) {
  auto const chassis = Kel::makePtr<Kel::Dir>("chassis");
  SocketLink link(socket, chassis, {.readOnly = true});
  // The entry can be there before its contents are complete, so both are checked.
  link.runUntil([&] {
    auto const entry = chassis->entry("fabric1");
    return entry && entry->synchronised();
  });
  auto const replica = Kel::validPtr(chassis->entity<Card>("fabric1"));
  std::cout << "reader: has " << describe(*replica) << '\n';

  // Registered after the first state has arrived, so the members already there are not printed,
  // and before the cue, so that no later change is missed.
  auto const printer = Kel::makePtr<Printer>();
  printer->notifierIs(replica);
  printer->isRegisteredNotifieeIs(true);
  giveCue(cues, "watching");
  link.runUntil([&] { return replica->pinTempAlert() != nullptr; });

  std::cout << "reader: stalls" << std::endl;
  giveCue(cues, "stalled");
  // Blocks on the cue socket alone, which is what makes the stall. The text is the writer's card
  // as it was after the last change.
  std::string const original = awaitCue(cues);

  while (link.exchange()) continue;
  // The writer has already said that it is done. This shuts down the reader's side, for which the
  // writer's own `finish` is waiting.
  link.finish();
  std::cout << "reader: caught up in " << printer->fanPinChanges << " changes\n"
            << "reader: has " << describe(*replica) << std::endl;
  if (describe(*replica) != original) throw std::runtime_error("the cards differ");
  std::cout << "The cards are equal.\n";
}

}  // namespace

int main() try {
  int data[2];
  int cues[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, data) < 0 ||
      ::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, cues) < 0) {
    throw std::system_error(errno, std::generic_category(), "socketpair");
  }
  // The links are made after the fork, so that each process has just one, on its own end.
  pid_t const reader = ::fork();
  if (reader < 0) throw std::system_error(errno, std::generic_category(), "fork");

  // A process that kept its peer's ends open would never see the peer leave.
  int const mine = reader == 0 ? 0 : 1;
  ::close(data[1 - mine]);
  ::close(cues[1 - mine]);
  if (reader == 0) {
    runReader(data[mine], cues[mine]);
    return EXIT_SUCCESS;
  }
  runWriter(data[mine], cues[mine]);
  int status = 0;
  // The status is 0 only if the reader returned `EXIT_SUCCESS`. An exception there ends in the
  // same handler below and makes the whole example fail.
  return ::waitpid(reader, &status, 0) == reader && status == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
} catch (std::exception const& error) {
  std::cerr << "error: " << error.what() << '\n';
  return EXIT_FAILURE;
}
