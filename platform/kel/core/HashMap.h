// The map behind every collection.
//
// A bucket is chosen by the top bits of the hash, and its chain is sorted. A walk therefore meets
// the members in ascending (hash, name) order whatever the number of buckets, and can go on from
// any name after the map has changed, even if that name is gone.
#pragma once

#include <kel/core/Name.h>
#include <kel/core/Ptr.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>

namespace Kel {

/// A counted object with a name that never changes. It can be in one map at a time.
class KEL_EXPORT HashMapMember : public PtrInterface {
 public:
  Name const& name() const noexcept { return name_; }
  /// The next member of the same bucket, or null.
  HashMapMember* fwkHmNext() const noexcept { return next_.get(); }

 protected:
  explicit HashMapMember(Name name) noexcept : hash_(rhash(name)), name_(std::move(name)) {}

 private:
  friend class HashMapGeneric;

  std::uint32_t hash_;  // A copy, so that passing a member in a chain does not touch its name.
  Ptr<HashMapMember> next_;
  Name name_;
};

/// The part of `HashMap` that needs no type. It counts its members; empty, it holds no memory.
class KEL_EXPORT HashMapGeneric {
 public:
  HashMapGeneric() noexcept = default;
  HashMapGeneric(HashMapGeneric const&) = delete;
  HashMapGeneric& operator=(HashMapGeneric const&) = delete;
  ~HashMapGeneric() { clear(); }

  std::uint32_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  /// Goes up by one with every insertion and every removal.
  std::uint32_t version() const noexcept { return version_; }

  // Each of these returns null if there is no such member.
  HashMapMember* findG(SharedString const& key) const noexcept {
    if (empty()) return nullptr;
    std::uint32_t const hash = rhash(key);
    HashMapMember* member = buckets_[bucketOf(hash)].get();
    while (member && member->hash_ < hash) member = member->fwkHmNext();
    for (; member && member->hash_ == hash; member = member->fwkHmNext()) {
      if (member->name_ == key) return member;
    }
    return nullptr;
  }
  HashMapMember* findFirstG() const noexcept { return firstFromBucket(0); }
  /// The member of that name, or else the first that follows the name's place in the order.
  HashMapMember* findFromG(SharedString const& key) const noexcept;
  /// The member that follows `held`, which need not be in the map any more.
  HashMapMember* findNextG(HashMapMember const& held) const noexcept;
  /// The first member of the buckets behind that of `member`.
  HashMapMember* findNextBucketG(HashMapMember const& member) const noexcept {
    return firstFromBucket(bucketOf(member.hash_) + 1);
  }

  /// Throws `NameInUseException`. If it throws, nothing has changed.
  void newMemberG(HashMapMember& member);
  /// Takes that very object out and returns it. Null if it is not in this map.
  Ptr<HashMapMember> deleteMemberG(HashMapMember const& member) noexcept;
  void clear() noexcept;

 private:
  using Link = Ptr<HashMapMember>;

  std::size_t bucketCount() const noexcept { return buckets_ ? std::size_t{1} << bucketBits_ : 0; }
  std::size_t bucketOf(std::uint32_t hash) const noexcept {
    return (std::uint64_t{hash} << bucketBits_) >> 32;
  }
  HashMapMember* firstFromBucket(std::size_t bucket) const noexcept;
  Link& placeOf(SharedString const& key) const noexcept;
  void grow();

  std::unique_ptr<Link[]> buckets_;
  std::uint32_t size_ = 0;
  std::uint32_t version_ = 0;
  std::uint8_t bucketBits_ = 0;
};

/// Members of type `T`, each under its own name.
template <class T, class Key = Name>
class HashMap : public HashMapGeneric {
  static_assert(std::is_same_v<Key, Name>, "members are keyed by their names");

 public:
  /// Walks a map, which must outlive it, and allocates nothing. The map may change meanwhile: the
  /// iterator counts the member that it stands on, and goes on with whatever follows that name.
  class IteratorConst {
   public:
    explicit IteratorConst(HashMap const& map) noexcept : map_(&map) { standOn(map.findFirstG()); }
    /// Starts at the member of that name, or at the first that follows its place in the order.
    IteratorConst(HashMap const& map, Key const& key) noexcept : map_(&map) {
      standOn(map.findFromG(key));
    }
    IteratorConst(IteratorConst const&) = default;
    IteratorConst& operator=(IteratorConst const&) = default;

    /// True on a member whose name is not empty.
    virtual bool hasBookmark() const { return !key().empty(); }
    virtual ~IteratorConst() = default;

    /// False at the end.
    explicit operator bool() const noexcept { return static_cast<bool>(current_); }
    /// Null at the end.
    Ptr<T> const& element() const noexcept { return current_; }
    Ptr<T> const& ptr() const noexcept { return current_; }
    /// Empty at the end.
    Key key() const noexcept { return current_ ? current_->name() : Key(); }
    Ptr<T> const& operator*() const noexcept { return current_; }
    T* operator->() const noexcept { return current_.get(); }
    bool operator==(std::default_sentinel_t /*end*/) const noexcept { return !current_; }

    void reset() noexcept { standOn(map_->findFirstG()); }
    /// Does nothing at the end.
    void advance() noexcept {
      if (!current_) return;
      if (version_ != map_->version()) return standOn(map_->findNextG(*current_));
      HashMapMember* const next = current_->fwkHmNext();
      standOn(next ? next : map_->findNextBucketG(*current_));
    }
    void operator++() noexcept { advance(); }

   private:
    void standOn(HashMapMember* member) noexcept {
      version_ = map_->version();
      current_ = static_cast<T*>(member);
    }

    std::uint32_t version_ = 0;
    HashMap const* map_;
    Ptr<T> current_;
  };

  /// An iterator through which the map's owner lets members be deleted.
  class Iterator : public IteratorConst {
   public:
    explicit Iterator(HashMap& map) noexcept : IteratorConst(map) {}
  };

  /// Null if there is no such member. The pointer is not counted.
  T* find(SharedString const& key) const noexcept { return static_cast<T*>(findG(key)); }
  void newMember(T& member) { newMemberG(member); }

  IteratorConst begin() const noexcept { return IteratorConst(*this); }
  std::default_sentinel_t end() const noexcept { return {}; }
};

}  // namespace Kel
