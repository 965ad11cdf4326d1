// An intrusive list that owns nothing and never allocates.
#pragma once

#include <kel/core/Export.h>

namespace Kel {

/// The base of whatever can be in a `ListRaw`. It leaves its list when it is destroyed.
class KEL_EXPORT ListLink {
 public:
  ListLink() noexcept = default;
  ListLink(ListLink const&) = delete;
  ListLink& operator=(ListLink const&) = delete;
  ~ListLink() { unlink(); }

  bool isLinked() const noexcept { return next_ != nullptr; }

  void unlink() noexcept {
    if (!isLinked()) return;
    previous_->next_ = next_;
    next_->previous_ = previous_;
    previous_ = next_ = nullptr;
  }

  /// Moves this link, from wherever it is, in front of another that is in a list.
  void linkBefore(ListLink& successor) noexcept {
    if (&successor == this) return;
    unlink();
    previous_ = successor.previous_;
    next_ = &successor;
    previous_->next_ = successor.previous_ = this;
  }

 private:
  template <class T>
  friend class ListRaw;

  ListLink* previous_ = nullptr;
  ListLink* next_ = nullptr;
};

/// A list of `T`s, which derive from `ListLink`. Pushing a member takes it out of the list that it
/// was in. The member on which an iterator stands must not be unlinked.
template <class T>
class ListRaw {
 public:
  class Iterator {
   public:
    explicit Iterator(ListLink const* link) noexcept : link_(const_cast<ListLink*>(link)) {}
    T& operator*() const noexcept { return static_cast<T&>(*link_); }
    void operator++() noexcept { link_ = link_->next_; }
    bool operator==(Iterator const&) const noexcept = default;

   private:
    ListLink* link_;
  };

  ListRaw() noexcept { ends_.previous_ = ends_.next_ = &ends_; }
  ~ListRaw() { clear(); }

  bool empty() const noexcept { return ends_.next_ == &ends_; }
  /// Null if the list is empty.
  T* front() const noexcept { return empty() ? nullptr : &*begin(); }
  Iterator begin() const noexcept { return Iterator(ends_.next_); }
  Iterator end() const noexcept { return Iterator(&ends_); }

  void pushFront(T& member) noexcept { static_cast<ListLink&>(member).linkBefore(*ends_.next_); }
  void pushBack(T& member) noexcept { static_cast<ListLink&>(member).linkBefore(ends_); }
  void clear() noexcept {
    while (!empty()) ends_.next_->unlink();
  }

 private:
  ListLink ends_;
};

}  // namespace Kel
