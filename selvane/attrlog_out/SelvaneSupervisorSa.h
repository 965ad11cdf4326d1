#pragma once

#include <selvane/attrlog_out/SelvaneCardBaseSa.h>
#include <selvane/types/SelvaneSupervisor.h>

namespace Inventory {

/// `SelvaneCardBase::KelNboAttrLogSa` describes the pattern that the members follow.
class KEL_EXPORT SelvaneSupervisor::KelNboAttrLogSa
    : public AdapterLevel<SelvaneSupervisor, SelvaneCardBase::KelNboAttrLogSa> {
 public:
  class FlowOut;
  using KelNboAttrLogSaAdapter_ = SupervisorRelay<SelvaneSupervisor, KelNboAttrLogSa>;

  KelNboAttrLogSa(Kel_BitSet flags, Kel::Ptr<SelvaneSupervisor> const& entity, unsigned syncMode,
                  Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel);

  virtual void onMinAddr();
  virtual void onMaxAddr();

  /// Null while nothing waits to be written.
  Kel::Ptr<FlowOut> flowOut() const;
};

class KEL_EXPORT SelvaneSupervisor::KelNboAttrLogSa::FlowOut
    : public SelvaneCardBase::KelNboAttrLogSa::FlowOut {
 public:
  /// The class's own dirty bits. The number is its level: 0 if it derives from `Kel::Entity`
  /// itself, 1 if from such a class, and so on: its depth in `Tables.h`, less 2.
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
