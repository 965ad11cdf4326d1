#pragma once

#include <selvane/attrlog_out/AdapterLevel.h>
#include <selvane/attrlog_out/DirtyBits.h>
#include <selvane/types/FpgaPin.h>
#include <selvane/types/Relayed.h>

namespace Inventory {

/// `SelvaneCardBase::KelNboAttrLogSa` describes the pattern that the members follow.
class KEL_EXPORT FpgaPin::KelNboAttrLogSa
    : public AdapterLevel<FpgaPin, Relayed<Kel::Entity::KelNboAttrLogSa>> {
 public:
  class FlowOut;
  using KelNboAttrLogSaAdapter_ = RootRelay<FpgaPin, KelNboAttrLogSa>;

  KelNboAttrLogSa(Kel_BitSet flags, Kel::Ptr<FpgaPin> const& entity, unsigned syncMode,
                  Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel);

  virtual void onIsNondestructing();

  /// Null while nothing waits to be written.
  Kel::Ptr<FlowOut> flowOut() const;
};

class KEL_EXPORT FpgaPin::KelNboAttrLogSa::FlowOut : public Kel::NboAttrLog::FlowOut {
 public:
  /// The class's own dirty bits. The number is its level: 0 if it derives from `Kel::Entity`
  /// itself, 1 if from such a class, and so on: its depth in `Tables.h`, less 2.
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
