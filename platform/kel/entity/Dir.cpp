#include <kel/entity/Dir.h>

namespace Kel {
namespace {

thread_local Ptr<Dir> threadRoot;

}  // namespace

// The entities must not see their parent while it falls apart.
Dir::~Dir() { severLinks(); }

Ptr<Dir> Dir::root() {
  if (!threadRoot) threadRoot = makePtr<Dir>(Name());
  return threadRoot;
}

bool Dir::isRoot() const noexcept { return threadRoot == this; }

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
  removed->ptr()->parentIs(nullptr);
  return removed->ptr();
}

}  // namespace Kel
