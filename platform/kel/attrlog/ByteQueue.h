#pragma once

#include <kel/core/Export.h>

#include <cstddef>
#include <memory>

namespace Kel::NboAttrLog {

/// Bytes that are added at the back and taken from the front, and always lie in one piece.
class KEL_EXPORT ByteQueue {
 public:
  /// While the bytes fit into `usualSize` the queue takes no more memory than that, and what a
  /// burst made it take beyond it is given back once the queue is empty.
  explicit ByteQueue(std::size_t usualSize) noexcept : usualSize_(usualSize) {}

  std::byte* data() const noexcept { return front_; }
  std::size_t size() const noexcept { return static_cast<std::size_t>(back_ - front_); }

  /// Adds `count` bytes for the caller to fill. The others may move.
  std::byte* extend(std::size_t count) {
    if (static_cast<std::size_t>(limit_ - back_) < count) [[unlikely]] {
      makeRoom(count);
    }
    back_ += count;
    return back_ - count;
  }

  /// Keeps only the first `count` bytes.
  void truncate(std::size_t count) noexcept { back_ = front_ + count; }

  /// Drops the first `count` bytes.
  void consume(std::size_t count) noexcept {
    front_ += count;
    if (front_ != back_) return;
    if (capacity() > usualSize_) [[unlikely]] {
      storage_.reset();
      limit_ = nullptr;
    }
    front_ = back_ = storage_.get();
  }

 private:
  std::size_t capacity() const noexcept {
    return static_cast<std::size_t>(limit_ - storage_.get());
  }
  void makeRoom(std::size_t count);

  std::unique_ptr<std::byte[]> storage_;
  std::byte* front_ = nullptr;
  std::byte* back_ = nullptr;
  std::byte* limit_ = nullptr;
  std::size_t usualSize_;
};

}  // namespace Kel::NboAttrLog
