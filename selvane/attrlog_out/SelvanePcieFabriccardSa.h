#pragma once

#include <selvane/attrlog_out/SelvaneSlaveCardSa.h>
#include <selvane/types/SelvanePcieFabriccard.h>

namespace Inventory {

/// `SelvaneCardBase::KelNboAttrLogSa` describes the pattern that the members follow.
class KEL_EXPORT SelvanePcieFabriccard::KelNboAttrLogSa
    : public AdapterLevel<SelvanePcieFabriccard, SelvaneSlaveCard::KelNboAttrLogSa> {
 public:
  class FlowOut;
  using KelNboAttrLogSaAdapter_ = FabriccardRelay<SelvanePcieFabriccard, KelNboAttrLogSa>;

  KelNboAttrLogSa(Kel_BitSet flags, Kel::Ptr<SelvanePcieFabriccard> const& entity,
                  unsigned syncMode, Kel::Ptr<Kel::NboAttrLog::Out> const& out,
                  Kel::PtrInterface* msgChannel);

  virtual void onEcbFanOnPinId();
  virtual void onMaxFanTrayMissingAllowed();
  virtual void onMaxFanFailuresAllowed();

  /// Null while nothing waits to be written.
  Kel::Ptr<FlowOut> flowOut() const;
};

class KEL_EXPORT SelvanePcieFabriccard::KelNboAttrLogSa::FlowOut
    : public SelvaneSlaveCard::KelNboAttrLogSa::FlowOut {
 public:
  /// The class's own dirty bits. The number is its level: 0 if it derives from `Kel::Entity`
  /// itself, 1 if from such a class, and so on: its depth in `Tables.h`, less 2.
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
