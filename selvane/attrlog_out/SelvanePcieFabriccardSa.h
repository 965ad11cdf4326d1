#pragma once

#include <selvane/attrlog_out/SelvaneSlaveCardSa.h>
#include <selvane/types/SelvanePcieFabriccard.h>

namespace Inventory {

/// `SelvaneCardBase::KelNboAttrLogSa` describes the pattern that the members follow.
class KEL_EXPORT SelvanePcieFabriccard::KelNboAttrLogSa : public SelvaneSlaveCard::KelNboAttrLogSa {
 public:
  class FlowOut;
  using KelNboAttrLogSaAdapter_ = FabriccardRelay<SelvanePcieFabriccard, KelNboAttrLogSa>;

  KelNboAttrLogSa(Kel_BitSet flags, Kel::Ptr<SelvanePcieFabriccard> const& entity,
                  unsigned syncMode, Kel::Ptr<Kel::NboAttrLog::Out> const& out,
                  Kel::PtrInterface* msgChannel);

  Kel::AttributeId handleAttrFlowOut(Kel::AttributeId start) override;
  void freeResyncState(Kel::Ptr<Kel::NboAttrLog::FlowOut> const& flowOut) override;
  void kelInstantiateSerialize() override;
  void doSerializeOrphan() override;
  void handleAttrDeserialization(Kel::AttributeId id, DeserializationOptions options,
                                 unsigned detail,
                                 Kel::Ptr<Kel::NboAttrLog::In> const& given) override;
  void handleAttrTransaction(Kel::AttributeId id, AttrTransactionType type,
                             unsigned detail) override;
  Kel::Ptr<Kel::NboAttrLog::FlowOut> flowOutIs(Kel::Ptr<Kel::NboAttrLog::Out> const& out,
                                               Kel::ConnectDesc const& desc, bool flag,
                                               Kel::AttributeId start) override;
  void doNotification(Kel::AttributeId id, void* key) override;
  void syncModeIs(SyncMode mode) override;
  void doRemountSelf(Kel::Ptr<Kel::NboAttrLog::Out> const& out) override;

  virtual void onEcbFanOnPinId();
  virtual void onMaxFanTrayMissingAllowed();
  virtual void onMaxFanFailuresAllowed();

  /// Null if the entity is gone.
  Kel::Ptr<SelvanePcieFabriccard> notifier() const {
    return static_cast<SelvanePcieFabriccard*>(kelNotifierEntity());
  }
  /// Null while nothing waits to be written.
  Kel::Ptr<FlowOut> flowOut() const;
};

class KEL_EXPORT SelvanePcieFabriccard::KelNboAttrLogSa::FlowOut
    : public SelvaneSlaveCard::KelNboAttrLogSa::FlowOut {
 public:
  class KelDirtyBitSet2 : public DirtyBits {
   public:
    void kelIsEcbFanOnPinIdDirtyIs(bool dirty);
    void kelIsMaxFanTrayMissingAllowedDirtyIs(bool dirty);
    void kelIsMaxFanFailuresAllowedDirtyIs(bool dirty);
  };

  /// Every attribute whose number is at least `start` is dirty.
  FlowOut(Kel::Ptr<Kel::NboAttrLog::Out> const& out,
          Kel::Ptr<Kel::Entity::KelNboAttrLogSa> const& adapter, Kel::ConnectDesc const& desc,
          bool flag, Kel::AttributeId start);

  bool hasDirtyAttributes() const override;
  KelDirtyBitSet2& kelDirtyBitSet2() noexcept { return dirty_; }

 private:
  KelDirtyBitSet2 dirty_;
};

}  // namespace Inventory
