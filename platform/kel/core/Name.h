// Immutable strings that share their characters and keep their hash.
#pragma once

#include <kel/core/Export.h>

#include <atomic>
#include <compare>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace Kel {

class KelType;

/// What `Name` and `String8` have in common. Any bytes may be held, NUL among them. The empty
/// string allocates nothing, a copy never does, and copies may be used by different threads.
class KEL_EXPORT SharedString {
 public:
  std::string_view view() const noexcept {
    return data_ ? std::string_view(data_->characters(), data_->size) : std::string_view("");
  }
  std::string str() const { return std::string(view()); }
  std::size_t size() const noexcept { return data_ ? data_->size : 0; }
  bool empty() const noexcept { return data_ == nullptr; }
  std::uint32_t hash() const noexcept { return data_ ? data_->hash : 0; }

  friend bool operator==(SharedString const& a, SharedString const& b) noexcept {
    return a.data_ == b.data_ || (a.hash() == b.hash() && a.view() == b.view());
  }
  friend bool operator==(SharedString const& a, std::string_view b) noexcept {
    return a.view() == b;
  }
  friend std::strong_ordering operator<=>(SharedString const& a, SharedString const& b) noexcept {
    return a.view() <=> b.view();
  }

 protected:
  constexpr SharedString() noexcept = default;
  /// Throws `RangeException` for 4 GiB or more.
  explicit SharedString(std::string_view text);
  SharedString(SharedString const& other) noexcept : data_(other.data_) {
    if (data_) data_->count.fetch_add(1, std::memory_order_relaxed);
  }
  SharedString(SharedString&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
  SharedString& operator=(SharedString const& other) noexcept {
    if (data_ != other.data_) *this = SharedString(other);
    return *this;
  }
  SharedString& operator=(SharedString&& other) noexcept {
    std::swap(data_, other.data_);
    return *this;
  }
  ~SharedString() {
    if (data_) release(data_);
  }

 private:
  // The characters follow in the same allocation.
  struct Data {
    std::atomic<std::uint32_t> count;
    std::uint32_t hash;
    std::uint32_t size;

    char* characters() noexcept { return reinterpret_cast<char*>(this + 1); }
  };

  static void release(Data* data) noexcept;

  Data* data_ = nullptr;
};

/// A string value.
class KEL_EXPORT String8 : public SharedString {
 public:
  constexpr String8() noexcept = default;
  String8(std::string_view text) : SharedString(text) {}
  String8(char const* text) : SharedString(text ? text : "") {}
  String8(std::string const& text) : SharedString(text) {}
  String8(SharedString const& other) noexcept : SharedString(other) {}
  String8(SharedString&& other) noexcept : SharedString(std::move(other)) {}
};

/// The name of an entity, and the key of every collection.
class KEL_EXPORT Name : public SharedString {
 public:
  constexpr Name() noexcept = default;
  Name(std::string_view text) : SharedString(text) {}
  Name(char const* text) : SharedString(text ? text : "") {}
  Name(std::string const& text) : SharedString(text) {}
  Name(SharedString const& other) noexcept : SharedString(other) {}
  Name(SharedString&& other) noexcept : SharedString(std::move(other)) {}

  static KelType* _fwkType();
};

/// The hash that orders every collection. It is the same in every process and on every machine.
inline std::uint32_t rhash(SharedString const& key) noexcept { return key.hash(); }

KEL_EXPORT std::ostream& operator<<(std::ostream& stream, SharedString const& text);

}  // namespace Kel

template <>
struct std::hash<Kel::Name> {
  std::size_t operator()(Kel::Name const& name) const noexcept { return name.hash(); }
};
