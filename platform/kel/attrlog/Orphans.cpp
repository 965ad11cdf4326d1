// How the peer's entities come into being here, enter the directory and leave it again.
#include <kel/attrlog/Exceptions.h>
#include <kel/attrlog/Receiver.h>
#include <kel/attrlog/Sender.h>
#include <kel/attrlog/StateAdapter.h>
#include <kel/type/KelType.h>

#include <algorithm>

namespace Kel::NboAttrLog {
namespace {

using Role = Demuxer::Binding::Role;

bool isSameEntity(Entity const* existing, Entity const& announced) {
  return existing && existing->fwkType() == announced.fwkType() &&
         existing->name() == announced.name() && existing->hasSameConstructorArguments(announced);
}

// In a type that has a reference among its constructor arguments, it is the first of its kind.
AttributeId firstReferenceOf(KelType const& type) {
  for (auto const& attr : type.attributeQ()) {
    if (attr->definition().type->isEntity()) return attr->id();
  }
  return 0;
}

}  // namespace

void Receiver::readDirectoryRecord(EntityId id) {
  StreamAdapter const* const known = demuxer_.reactor(id);
  if (!known || !demuxer_.binding(*known)->isPeers()) demuxer_.checkIncomingId(id, nullptr);
  forDirectory_ = id;
}

std::span<std::byte> Receiver::nextSection(PayloadSection expected) {
  if (in_.nextU8() != static_cast<std::uint8_t>(expected)) {
    throw AttrLogException("an orphan record has a wrong section");
  }
  std::size_t const length = in_.nextBytes(in_.nextU32()).size();
  return in_.payload().subspan(in_.readPosition() - length, length);
}

void Receiver::readOrphan() {
  auto const types = nextSection(PayloadSection::TypeIds);
  auto const arguments = nextSection(PayloadSection::ConstructorArgs);
  in_.payloadIs(nextSection(PayloadSection::EntityId));
  EntityId const id = in_.nextEntityId();

  // A base class would not do: it could not take the records of the class's own attributes.
  in_.payloadIs(types);
  Name const typeName = in_.nextString();
  KelType const* const type = KelType::typeNode(typeName);
  if (!type) throw AttrLogException("unknown type name " + typeName.str());
  in_.payloadIs(arguments);
  Ptr<Entity> announced = type->newEntityFromAttrLog(&in_);

  bool const forDirectory = id == forDirectory_;
  Binding& binding = bindOrphan(std::move(announced), id, forDirectory);
  Ptr<Entity> const entity = binding.adapter->kelNotifierEntity();
  if (forDirectory) enterIntoDirectory(entity, binding);
  in_.checkReferences(*entity, firstReferenceOf(*type));
}

void Receiver::enterIntoDirectory(Ptr<Entity> const& entity, Binding& binding) {
  forDirectory_ = {};
  demuxer_.firstSyncIs(binding.id);
  binding.role = Role::PeerAttached;
  // The entity that this one replaces dies last, since its reactors may do anything.
  Ptr<Entity> const replaced = dir_->entity(entity->name());
  Ptr<Dir::Entry> const entry = dir_->entryIs(entity);
  entry->announcerIs(&binding);
  entry->stateIs(Dir::Entry::State::Synchronising);
  entry->isCompleteIs(false);
  // What this end changed since an earlier connection ended is newer than this sync.
  binding.adapter->prepareToKeepChanges();
  binding.adapter->takeKeptChanges();
  Sender::passOnFirstSync(*entity);
}

// The binding of the object that stands for `entity` from now on, which may be an older one.
Receiver::Binding& Receiver::bindOrphan(Ptr<Entity> entity, EntityId id, bool forDirectory) {
  if (StreamAdapter const* const known = demuxer_.reactor(id)) {
    Binding& binding = *demuxer_.binding(*known);
    if (binding.isPeers() && isSameEntity(known->kelNotifierEntity(), *entity)) return binding;
  }
  demuxer_.checkIncomingId(id, nullptr);

  if (Ptr<Entity> const kept = forDirectory ? dir_->entity(entity->name()) : nullptr;
      isSameEntity(kept.get(), *entity)) {
    if (kept->stateAdapterOn(*demuxer_.out())) {
      throw AttrLogException(kept->fullName().str() + " is already on this connection");
    }
    entity = kept;
  } else if (Ptr<Entity> reused = forDirectory ? nullptr : takeReusable(*entity)) {
    entity = std::move(reused);
  }
  auto const adapter = entity->kelNboAttrLogSaIs(
      demuxer_.adapterFlags(), static_cast<unsigned>(StreamAdapter::SyncMode::Synchronised),
      demuxer_.out(), nullptr);
  adapter->doEntityIdIs(id, &demuxer_, true);
  Binding& binding = *demuxer_.binding(*adapter);
  demuxer_.roleIs(binding, Role::PeerReferenced);
  return binding;
}

void Receiver::reusableAdd(std::vector<Ptr<Entity>> const& referents) {
  for (Ptr<Entity> const& entity : referents) {
    if (std::ranges::find(reusable_, entity) == reusable_.end()) reusable_.push_back(entity);
  }
}

// Of two that look the same, either will do: nothing here tells them apart. One in a directory is
// known by its name there, when the peer attaches it.
Ptr<Entity> Receiver::takeReusable(Entity const& announced) {
  if (reusable_.empty()) [[likely]]
    return nullptr;
  auto const found = std::ranges::find_if(reusable_, [&](Ptr<Entity> const& entity) {
    return isSameEntity(entity.get(), announced) && !entity->parent() &&
           !entity->stateAdapterOn(*demuxer_.out());
  });
  if (found == reusable_.end()) return nullptr;
  Ptr<Entity> reused = std::move(*found);
  reusable_.erase(found);
  return reused;
}

void Receiver::readRelease(EntityId id) {
  if (id == forDirectory_) forDirectory_ = {};
  Ptr<StreamAdapter> const adapter = demuxer_.reactor(id);
  if (!adapter) return;
  Binding const& binding = *demuxer_.binding(*adapter);
  if (!binding.isPeers()) {
    throw AttrLogException("the peer released entity id " + std::to_string(id.value()) +
                           ", which it did not announce");
  }
  Entity const* const entity = adapter->kelNotifierEntity();
  if (binding.role == Role::PeerAttached && entryOf(binding) && entity->parent() == dir_) {
    dir_->entryDel(entity->name());  // The adapter still holds the entity.
  }
  adapter->doRemountSelf(nullptr);
}

Ptr<Dir::Entry> Receiver::entryOf(Binding const& binding) noexcept {
  Entity const* const entity = binding.adapter ? binding.adapter->kelNotifierEntity() : nullptr;
  Ptr<Dir::Entry> entry = entity ? Dir::entryOf(*entity) : nullptr;
  return entry && entry->announcer() == &binding ? entry : nullptr;
}

void Receiver::onUnbound(Binding const& binding) noexcept {
  if (Ptr<Dir::Entry> const entry = entryOf(binding)) {
    entry->announcerIs(nullptr);
    entry->stateIs(Dir::Entry::State::Local);
  }
}

}  // namespace Kel::NboAttrLog
