#pragma once

#include <kel/attrlog/StateAdapter.h>
#include <selvane/attrlog_out/DirtyBits.h>
#include <selvane/types/FpgaPin.h>
#include <selvane/types/Relayed.h>

namespace Inventory {

/// `SelvaneCardBase::KelNboAttrLogSa` describes the pattern that the members follow.
class KEL_EXPORT FpgaPin::KelNboAttrLogSa : public Relayed<Kel::Entity::KelNboAttrLogSa> {
 public:
  class FlowOut;
  using KelNboAttrLogSaAdapter_ = RootRelay<FpgaPin, KelNboAttrLogSa>;

  KelNboAttrLogSa(Kel_BitSet flags, Kel::Ptr<FpgaPin> const& entity, unsigned syncMode,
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

  virtual void onIsNondestructing();

  /// Null if the entity is gone.
  Kel::Ptr<FpgaPin> notifier() const { return static_cast<FpgaPin*>(kelNotifierEntity()); }
  /// Null while nothing waits to be written.
  Kel::Ptr<FlowOut> flowOut() const;
};

class KEL_EXPORT FpgaPin::KelNboAttrLogSa::FlowOut : public Kel::NboAttrLog::FlowOut {
 public:
  class KelDirtyBitSet0 : public DirtyBits {
   public:
    void kelIsIsNondestructingDirtyIs(bool dirty);
  };

  /// Every attribute whose number is at least `start` is dirty.
  FlowOut(Kel::Ptr<Kel::NboAttrLog::Out> const& out,
          Kel::Ptr<Kel::Entity::KelNboAttrLogSa> const& adapter, Kel::ConnectDesc const& desc,
          bool flag, Kel::AttributeId start);

  bool hasDirtyAttributes() const override;
  KelDirtyBitSet0& kelDirtyBitSet0() noexcept { return dirty_; }

 private:
  KelDirtyBitSet0 dirty_;
};

}  // namespace Inventory
