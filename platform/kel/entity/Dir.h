// Directories: where entities are found by name.
#pragma once

#include <kel/core/HashMap.h>
#include <kel/entity/Entity.h>

namespace Kel {

/// Holds entities under their names, and is their parent.
class KEL_EXPORT Dir : public Entity {
 public:
  class Entry : public HashMapMember {
   public:
    enum class State {
      /// No connection keeps the entity current.
      Local = 0,
      /// A connection has announced the entity, and has not sent all of it yet.
      Synchronising = 2,
      /// A connection has sent all of the entity, and keeps it current.
      Synchronised = 3,
    };

    explicit Entry(Ptr<Entity> entity) noexcept
        : HashMapMember(entity->name()), entity_(std::move(entity)) {}

    /// Never null.
    Ptr<Entity> const& ptr() const noexcept { return entity_; }

    State state() const noexcept { return state_; }
    virtual void stateIs(State state) { state_ = state; }
    bool synchronised() const noexcept { return state_ == State::Synchronised; }

    /// Stands for the connection from which the state comes, and is only ever compared: the last to
    /// announce the entity, or else one that called it synchronised. It keeps the end of an old
    /// connection from undoing the work of its successor.
    void const* announcer() const noexcept { return announcer_; }
    void announcerIs(void const* announcer) noexcept { announcer_ = announcer; }

    /// Whether the entity here is all that its source had: false from an announcement until a
    /// connection has sent all of it, even if that connection has ended meanwhile.
    bool isComplete() const noexcept { return complete_; }
    void isCompleteIs(bool complete) noexcept { complete_ = complete; }

    /// Notes what this end changes in the entity once the connection from which its state came has
    /// ended, until the next one has brought it up to date. Null while there is no such thing.
    Ptr<PtrInterface> const& keeper() const noexcept { return keeper_; }
    void keeperIs(Ptr<PtrInterface> keeper) noexcept { keeper_ = std::move(keeper); }

   private:
    Ptr<Entity> entity_;
    Ptr<PtrInterface> keeper_;  // Declared behind the entity, so that it goes first.
    void const* announcer_ = nullptr;
    State state_ = State::Local;
    bool complete_ = true;
  };

  explicit Dir(Name name) noexcept : Entity(std::move(name)) {}
  KelType* fwkType() const override { return _fwkType(); }
  static KelType* _fwkType();
  ~Dir() override;

  /// The calling thread's root, from which string representations are resolved. Never null: the
  /// thread lets go of it when it ends, and a destructor that asks after that may get a new one.
  static Ptr<Dir> root();
  /// Whether this is the calling thread's root.
  bool isRoot() const noexcept;

  HashMap<Entry> const& entries() const noexcept { return entries_; }
  /// Null if there is none.
  Ptr<Entry> entry(Name const& name) const noexcept { return entries_.find(name); }
  /// The entry that holds `entity`, in whichever directory. Null if it is in none.
  static Ptr<Entry> entryOf(Entity const& entity) noexcept;
  /// Null if there is none, or if it is no `T`.
  template <class T = Entity>
  Ptr<T> entity(Name const& name) const {
    Entry const* const found = entries_.find(name);
    return found ? dynamicPtrCast<T>(found->ptr()) : nullptr;
  }

  /// Enters `entity` under its name, in the place of any other, and returns its entry. Throws
  /// `RangeException` if it is null, has another parent or contains this directory.
  Ptr<Entry> entryIs(Ptr<Entity> const& entity);
  /// Takes the entity of that name out and returns it. Null if there is none.
  Ptr<Entity> entryDel(Name const& name);

 private:
  HashMap<Entry> entries_;
};

}  // namespace Kel
