// What each class level of a state adapter overrides. `Kel::StreamAdapter` describes the
// operations.
#pragma once

#include <kel/attrlog/StateAdapter.h>
#include <kel/core/FirstError.h>

namespace Inventory {

/// The reading half of a level, which attrlog_in/ defines.
template <class Entity, class Below>
class KEL_EXPORT ReaderLevel : public Below {
 public:
  void handleAttrDeserialization(Kel::AttributeId id,
                                 Kel::StreamAdapter::DeserializationOptions options,
                                 unsigned detail,
                                 Kel::Ptr<Kel::NboAttrLog::In> const& given) override;
  void handleAttrTransaction(Kel::AttributeId id, Kel::StreamAdapter::AttrTransactionType type,
                             unsigned detail) override;

 protected:
  using Below::Below;

  /// `handleAttrTransaction`, with what reactors throw left in `notifications`.
  void applyMarker(Kel::AttributeId id, Kel::StreamAdapter::AttrTransactionType type,
                   Kel::FirstError& notifications);

  auto& self() noexcept { return static_cast<typename Entity::KelNboAttrLogSa&>(*this); }
};

/// The base of `Entity::KelNboAttrLogSa`. `Below` is the adapter of the entity's base class.
template <class Entity, class Below>
class KEL_EXPORT AdapterLevel : public ReaderLevel<Entity, Below> {
 public:
  Kel::AttributeId handleAttrFlowOut(Kel::AttributeId start) override;
  void freeResyncState(Kel::Ptr<Kel::NboAttrLog::FlowOut> const& flowOut) override;
  void kelInstantiateSerialize() override;
  void doSerializeOrphan() override;
  Kel::Ptr<Kel::NboAttrLog::FlowOut> flowOutIs(Kel::Ptr<Kel::NboAttrLog::Out> const& out,
                                               Kel::ConnectDesc const& desc, bool flag,
                                               Kel::AttributeId start) override;
  void doNotification(Kel::AttributeId id, void* key) override;
  void syncModeIs(Kel::StreamAdapter::SyncMode mode) override;
  void doRemountSelf(Kel::Ptr<Kel::NboAttrLog::Out> const& out) override;

  /// Null if the entity is gone.
  Kel::Ptr<Entity> notifier() const { return static_cast<Entity*>(this->kelNotifierEntity()); }

 protected:
  using ReaderLevel<Entity, Below>::ReaderLevel;

  /// For the constructor of `Entity::KelNboAttrLogSa`.
  void startLevel(Kel::Ptr<Entity> const& entity);

 private:
  void followSyncMode(Kel::FirstError& notifications);
  void endAsItsMarkerWould(Kel::AttributeId id, Kel::FirstError& notifications);
};

}  // namespace Inventory
