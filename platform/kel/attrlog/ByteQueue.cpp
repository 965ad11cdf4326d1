/*
 * Makes room at the back, by sliding the held bytes to the front of the storage or by growing it.
 */
#include <kel/attrlog/ByteQueue.h>

#include <algorithm>

namespace Kel::NboAttrLog {

void ByteQueue::makeRoom(std::size_t count) {
  constexpr std::size_t kSmallest = 256;
  std::size_t const held = size();
  std::size_t const needed = held + count;
  std::size_t wanted = std::max({needed, 2 * held, kSmallest});
  // With a usual size of 1000, 600 held and 100 more, doubling to 1200 is cut to 1000.
  if (needed <= usualSize_) wanted = std::min(wanted, usualSize_);

  if (wanted > capacity()) {
    auto larger = std::make_unique_for_overwrite<std::byte[]>(wanted);
    std::copy(front_, back_, larger.get());
    storage_ = std::move(larger);
    limit_ = storage_.get() + wanted;
  } else {
    std::copy(front_, back_, storage_.get());
  }
  front_ = storage_.get();
  back_ = front_ + held;
}

}  // namespace Kel::NboAttrLog
