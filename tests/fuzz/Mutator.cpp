// Mutations that keep the frames whole. Of libFuzzer's own, nearly all that change a size break a
// frame, behind which nothing is read any more.
#include <fuzz/Input.h>
#include <fuzz/Scene.h>

#include <algorithm>
#include <random>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace Testing {
namespace {

using namespace Kel::NboAttrLog;

class Dice {
 public:
  explicit Dice(unsigned seed) : engine_(seed) {}
  std::size_t below(std::size_t limit) { return engine_() % limit; }
  /// A place in `records`, which may be their end.
  auto place(std::vector<Bytes>& records) {
    return records.begin() + static_cast<std::ptrdiff_t>(below(records.size() + 1));
  }

 private:
  std::minstd_rand engine_;
};

// Seven times in eight the lowest bit is set, since the scene's ids are odd: 12 becomes 13.
// Otherwise the number stays as drawn, which may be even or 0.
std::uint64_t someId(Dice& dice) { return dice.below(kIdLimit) | (dice.below(8) != 0 ? 1 : 0); }

// Each class level numbers its attributes from a multiple of 128.
std::uint32_t someAttribute(Dice& dice) {
  std::size_t const level = dice.below(5);
  // Level 3 with an offset of 23 gives 407, for instance. That level reaches up to 409, the others
  // up to 16 past their multiple.
  auto const id = static_cast<std::uint32_t>(128 * level + dice.below(level == 3 ? 26 : 17));
  // Wraps around in 32 bits: 407 turns into 4294966889, the bit pattern of -407.
  return dice.below(4) == 0 ? -id : id;
}

// The record must be at least `kMinRecordSize` long, or `size` wraps around. The payload is
// mutated where it lies; the close token and the length are put right afterwards.
void mutatePayload(Bytes& record) {
  constexpr std::size_t kGrowth = 16;
  std::size_t const size = record.size() - kMinRecordSize;
  std::byte const closeToken = record.back();
  // Makes room for the growth that libFuzzer is allowed, which takes in the close token's place.
  // `payload` is taken after this, as resizing may move the bytes.
  record.resize(kPayloadOffset + size + kGrowth);
  auto* const payload = reinterpret_cast<std::uint8_t*>(&record[kPayloadOffset]);
  record.resize(kPayloadOffset + LLVMFuzzerMutate(payload, size, size + kGrowth));
  record.push_back(closeToken);
  // The length does not count its own field. It is written last because the close token does
  // count.
  storeNumber(record.data(), static_cast<std::uint32_t>(record.size() - kLengthSize));
}

// Where a payload has an id, that mostly ends it.
void replaceLastId(Bytes& record, Dice& dice) {
  if (record.size() < kMinRecordSize + sizeof(std::uint64_t)) return;
  // The last byte is the close token, so the id goes into the eight bytes before it.
  storeNumber(&record.back() - sizeof(std::uint64_t), someId(dice));
}

// Needs at least one record, since `below` divides by their number.
void mutate(Input& input, Dice& dice) {
  auto& records = input.records;
  Bytes& record = records[dice.below(records.size())];
  // Cases 0 to 7 come up once in eleven each, and the payload gets the other three.
  switch (dice.below(11)) {
    case 0:
      input.setup = static_cast<std::uint8_t>(dice.below(256));
      if (dice.below(4) != 0) input.setup &= ~kPeerReadOnly;  // Such a peer does not get far.
      input.cut = static_cast<std::uint8_t>(dice.below(256));
      break;
    case 1:
      storeNumber(&record[kEntityIdOffset], someId(dice));
      break;
    case 2:
      storeNumber(&record[kAttributeOffset], someAttribute(dice));
      break;
    case 3:
      replaceLastId(record, dice);
      break;
    case 4:
      // `record` lies in the vector that grows here, so it may dangle afterwards.
      records.insert(dice.place(records), Bytes(record));
      break;
    case 5:
      std::swap(record, records[dice.below(records.size())]);
      break;
    case 6:
      record.clear();
      break;
    case 7:
      records.erase(dice.place(records), records.end());
      break;
    default:
      mutatePayload(record);
  }
}

Input inputAt(std::uint8_t const* data, std::size_t size) {
  return Input(std::as_bytes(std::span(data, size)));
}

std::size_t store(Input const& input, std::uint8_t* data, std::size_t maxSize) {
  Bytes const bytes = input.bytes();
  std::size_t const size = std::min(bytes.size(), maxSize);
  std::copy_n(bytes.begin(), size, reinterpret_cast<std::byte*>(data));
  return size;
}

}  // namespace
}  // namespace Testing

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed) {
  Testing::Dice dice(seed);
  Testing::Input input = Testing::inputAt(data, size);
  // One in ten goes to libFuzzer's own mutations, which may break frames. So does an input without
  // records, as `mutate` could pick none.
  if (input.records.empty() || dice.below(10) == 0) return LLVMFuzzerMutate(data, size, maxSize);
  Testing::mutate(input, dice);
  return Testing::store(input, data, maxSize);
}

// Puts a few consecutive records of the second input among those of the first.
extern "C" std::size_t LLVMFuzzerCustomCrossOver(std::uint8_t const* first, std::size_t firstSize,
                                                 std::uint8_t const* second, std::size_t secondSize,
                                                 std::uint8_t* out, std::size_t maxSize,
                                                 unsigned seed) {
  Testing::Dice dice(seed);
  Testing::Input input = Testing::inputAt(first, firstSize);
  auto donated = Testing::inputAt(second, secondSize).records;
  donated.erase(donated.begin(), dice.place(donated));
  // Keeps one to four of those left. The minimum stops `resize` from adding empty records: with
  // three left, a draw of four keeps three.
  donated.resize(std::min(donated.size(), 1 + dice.below(4)));
  input.records.insert(dice.place(input.records), donated.begin(), donated.end());
  return Testing::store(input, out, maxSize);
}
