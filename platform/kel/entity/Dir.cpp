#include <kel/entity/Dir.h>

#include <kel/core/ThreadEnd.h>

namespace Kel {
namespace {

constinit thread_local Dir* threadRoot = nullptr;

}  // namespace

Dir::~Dir() {
  if (isRoot()) threadRoot = nullptr;
  severLinks();  // The entities must not see their parent while it falls apart.
  for (auto const& entry : entries_) entry->stateIs(Entry::State::Local);  // One may be held.
}

Ptr<Dir> Dir::root() {
  if (threadRoot) return threadRoot;
  auto root = makePtr<Dir>(Name());
  holdUntilThreadEnds(*root);
  threadRoot = root.get();
  return root;
}

bool Dir::isRoot() const noexcept { return threadRoot == this; }

Ptr<Dir::Entry> Dir::entryOf(Entity const& entity) noexcept {
  Ptr<Dir> const dir = entity.isOwnedChild() ? nullptr : dynamicPtrCast<Dir>(entity.parent());
  Ptr<Entry> entry = dir ? dir->entry(entity.name()) : nullptr;
  return entry && entry->ptr() == &entity ? entry : nullptr;
}

Ptr<Dir::Entry> Dir::entryIs(Ptr<Entity> const& entity) {
  Ptr<Entry> old = entry(validPtr(entity)->name());
  if (old && old->ptr() == entity) return old;
  if (entity->parent()) throwRangeException(entity->fullName().str() + " already has a parent");

  auto added = makePtr<Entry>(entity);
  entity->parentIs(this);
  entity->parentAttrIdIs(0);
  entryDel(entity->name());  // `old` keeps it alive until the directory is whole again.
  try {
    entries_.newMember(*added);
  } catch (...) {
    entity->parentIs(nullptr);
    throw;
  }
  return added;
}

Ptr<Entity> Dir::entryDel(Name const& name) {
  Ptr<Entry> const removed = entry(name);
  if (!removed) return nullptr;
  entries_.deleteMemberG(*removed);
  removed->stateIs(Entry::State::Local);
  removed->keeperIs(nullptr);  // No connection will bring it up to date in this directory.
  removed->ptr()->parentIs(nullptr);
  return removed->ptr();
}

}  // namespace Kel
