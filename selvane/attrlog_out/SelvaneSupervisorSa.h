#pragma once

#include <selvane/attrlog_out/SelvaneCardBaseSa.h>
#include <selvane/types/SelvaneSupervisor.h>

namespace Inventory {

/// `SelvaneCardBase::KelNboAttrLogSa` describes the pattern that the members follow.
class KEL_EXPORT SelvaneSupervisor::KelNboAttrLogSa : public SelvaneCardBase::KelNboAttrLogSa {
 public:
  class FlowOut;
  using KelNboAttrLogSaAdapter_ = SupervisorRelay<SelvaneSupervisor, KelNboAttrLogSa>;

  KelNboAttrLogSa(Kel_BitSet flags, Kel::Ptr<SelvaneSupervisor> const& entity, unsigned syncMode,
                  Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel);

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

  virtual void onMinAddr();
  virtual void onMaxAddr();

  /// Null if the entity is gone.
  Kel::Ptr<SelvaneSupervisor> notifier() const {
    return static_cast<SelvaneSupervisor*>(kelNotifierEntity());
  }
  /// Null while nothing waits to be written.
  Kel::Ptr<FlowOut> flowOut() const;
};

class KEL_EXPORT SelvaneSupervisor::KelNboAttrLogSa::FlowOut
    : public SelvaneCardBase::KelNboAttrLogSa::FlowOut {
 public:
  class KelDirtyBitSet1 : public DirtyBits {
   public:
    void kelIsMinAddrDirtyIs(bool dirty);
    void kelIsMaxAddrDirtyIs(bool dirty);
  };

  /// Every attribute whose number is at least `start` is dirty.
  FlowOut(Kel::Ptr<Kel::NboAttrLog::Out> const& out,
          Kel::Ptr<Kel::Entity::KelNboAttrLogSa> const& adapter, Kel::ConnectDesc const& desc,
          bool flag, Kel::AttributeId start);

  bool hasDirtyAttributes() const override;
  KelDirtyBitSet1& kelDirtyBitSet1() noexcept { return dirty_; }

 private:
  KelDirtyBitSet1 dirty_;
};

}  // namespace Inventory
