#include <kel/core/HashMap.h>

namespace Kel {

void HashMapGeneric::clear() noexcept {
  // A member's death may look at this map, so it is empty before the first one goes.
  std::size_t const count = bucketCount();
  std::unique_ptr<Link[]> const buckets = std::move(buckets_);
  size_ = 0;
  ++version_;
  for (std::size_t bucket = 0; bucket < count; ++bucket) {
    for (Link member = std::move(buckets[bucket]); member;) member = std::move(member->next_);
  }
}

HashMapMember* HashMapGeneric::firstFromBucket(std::size_t bucket) const noexcept {
  // The order of a walk has nothing to do with that of the members in memory, so a walk over a
  // large map would spend most of its time waiting for each in turn.
  constexpr std::size_t kLookAhead = 8;
  for (std::size_t const count = bucketCount(); bucket < count; ++bucket) {
    if (bucket + kLookAhead < count) __builtin_prefetch(buckets_[bucket + kLookAhead].get());
    if (buckets_[bucket]) return buckets_[bucket].get();
  }
  return nullptr;
}

// The link that leads to the member of that name, or that would.
HashMapGeneric::Link& HashMapGeneric::placeOf(SharedString const& key) const noexcept {
  std::uint32_t const hash = rhash(key);
  auto const precedes = [&](HashMapMember const& member) {
    return member.hash_ != hash ? member.hash_ < hash : member.name_ < key;
  };
  Link* link = &buckets_[bucketOf(hash)];
  while (*link && precedes(**link)) link = &(*link)->next_;
  return *link;
}

HashMapMember* HashMapGeneric::findFromG(SharedString const& key) const noexcept {
  if (empty()) return nullptr;
  Link const& place = placeOf(key);
  return place ? place.get() : firstFromBucket(bucketOf(rhash(key)) + 1);
}

HashMapMember* HashMapGeneric::findNextG(HashMapMember const& held) const noexcept {
  HashMapMember* const member = findFromG(held.name_);
  if (!member || member->name_ != held.name_) return member;
  return member->next_ ? member->fwkHmNext() : findNextBucketG(*member);
}

void HashMapGeneric::newMemberG(HashMapMember& member) {
  if (size_ >= bucketCount()) grow();
  Link& place = placeOf(member.name_);
  if (place && place->name_ == member.name_) {
    throwNameInUseException("the name " + member.name_.str() + " is in use");
  }
  member.next_ = std::exchange(place, &member);
  ++size_;
  ++version_;
}

Ptr<HashMapMember> HashMapGeneric::deleteMemberG(HashMapMember const& member) noexcept {
  if (empty()) return nullptr;
  Link& place = placeOf(member.name_);
  if (place != &member) return nullptr;
  Link removed = std::move(place);
  place = std::move(removed->next_);
  ++version_;
  if (--size_ == 0) buckets_.reset();
  return removed;
}

void HashMapGeneric::grow() {
  constexpr std::uint8_t kFirstBucketBits = 2;
  std::size_t const oldCount = bucketCount();
  std::uint8_t const bits = buckets_ ? bucketBits_ + 1 : kFirstBucketBits;
  auto const old = std::exchange(buckets_, std::make_unique<Link[]>(std::size_t{1} << bits));
  bucketBits_ = bits;

  // Each chain is sorted, and so falls into a front half and a back half.
  for (std::size_t bucket = 0; bucket < oldCount; ++bucket) {
    Link* link = &(buckets_[2 * bucket] = std::move(old[bucket]));
    while (*link && bucketOf((*link)->hash_) == 2 * bucket) link = &(*link)->next_;
    buckets_[2 * bucket + 1] = std::move(*link);
  }
}

}  // namespace Kel
