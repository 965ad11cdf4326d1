/*
 * Reads a wrapper's head and the arguments that construct an entity, and refuses an entity too
 * large to announce. The readers share one input and consume it in wire order, so each must leave
 * it where the next one starts.
 */
#include <selvane/attrlog_in/Record.h>

#include <kel/attrlog/Exceptions.h>

namespace Inventory {
namespace {

template <class T>
Kel::Ptr<T> readArgument(StateAdapter* adapter, Kel::NboAttrLog::In& in) {
  return adapter ? readReference<T>(*adapter, in) : in.nextEntity<T>();
}

}  // namespace

void unwrap(Record& record, bool (*accepts)(Kel::AttributeId candidate)) {
  Kel::NboAttrLog::In& in = record.in;
  std::size_t const start = in.readPosition();
  std::size_t const size = in.remaining();
  std::size_t const headLength = in.nextU16();
  std::size_t const childIdOffset = in.nextU16();
  // Both values count from `start`, so they include the four bytes just read. With `start` 100 and
  // a head length of 12, candidates are read from 104 up to 112.
  if (headLength > size || childIdOffset >= size) {
    throw Kel::AttrLogException("a wrapper points past the end of its record");
  }
  if (childIdOffset != 0) record.childIdPosition = start + childIdOffset;

  while (in.readPosition() < start + headLength) {
    if (Kel::AttributeId const candidate = in.nextint(); accepts(candidate)) {
      record.id = candidate;
      // Skips the remaining candidates and ends the loop. If none is accepted, the id stays as the
      // caller set it.
      in.readPositionIs(start + headLength);
    }
  }
  if (record.id > 0) in.nextU32();  // It means nothing to a card.
}

void checkAnnounceable(std::span<std::string_view const> types, std::size_t argumentsSize) {
  std::size_t const size = StateAdapter::orphanRecordSize(types, argumentsSize);
  // A record of exactly the limit still passes.
  if (size <= Kel::NboAttrLog::kMaxRecordSize) return;
  throw Kel::AttrLogException("this end would announce the " + std::string(types.front()) + " in " +
                              std::to_string(size) + " bytes, beyond the frame limit of 1 MiB");
}

void readArguments(StateAdapter* adapter, Kel::NboAttrLog::In& in, DomainArguments& arguments) {
  arguments.parentDir = readArgument<Kel::Dir>(adapter, in);
}

void readArguments(StateAdapter* adapter, Kel::NboAttrLog::In& in, FpgaPinArguments& arguments) {
  arguments.gpioPin = readArgument<GpioPin>(adapter, in);
  // The same order as in `writeArguments` for a pin.
  arguments.fpgaName = in.nextString();
}

}  // namespace Inventory
