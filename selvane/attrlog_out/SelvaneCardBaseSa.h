#pragma once

#include <selvane/attrlog_out/AdapterLevel.h>
#include <selvane/attrlog_out/DirtyBits.h>
#include <selvane/types/Relayed.h>
#include <selvane/types/SelvaneCardBase.h>

namespace Inventory {

/// Stands for one card on one output. A `Connection` makes and drives it; `Kel::StreamAdapter`
/// describes the operations that it overrides.
///
/// The members that bear an attribute's name follow one pattern in all adapter classes:
///  - `on...` is the attribute's writer. It writes what the entity holds now, or defers that to the
///    flow-out. It throws `Kel::ReadOnlyException` at a read-only end.
///  - `kelHandle...SerializeSing` writes one member of a collection, or with null its deletion.
///  - `kelHandle...SerializeColl` sweeps a collection. It returns false if it has to be resumed.
///  - `...NboAttrLogAdapterIs` finds or makes an owned child's adapter on this adapter's output,
///    and announces the child. It never returns null, and throws `Kel::RangeException` for a null
///    child and without an output.
///  - `...NboAttrLogAdapter` always returns null: ask the child's `kelNboAttrLogSa`.
///  - `...NboAttrLogAdapterDel` takes the child's adapter off the output and returns it, or null.
class KEL_EXPORT SelvaneCardBase::KelNboAttrLogSa
    : public AdapterLevel<SelvaneCardBase, Relayed<Kel::Entity::KelNboAttrLogSa>> {
 public:
  class FlowOut;
  using KelNboAttrLogSaAdapter_ = CardBaseRelay<SelvaneCardBase, KelNboAttrLogSa>;

  /// For `kelNboAttrLogSaIs`. An adapter that is made otherwise has no id until `kelOnInit`, unless
  /// it is made with the `Active` bit.
  KelNboAttrLogSa(Kel_BitSet flags, Kel::Ptr<SelvaneCardBase> const& entity, unsigned syncMode,
                  Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel);

  virtual void onIsNondestructing();
  virtual void onSmbus(Kel::Name key);
  virtual void onMdioBus(Kel::Name key);

  /// Null while nothing waits to be written.
  Kel::Ptr<FlowOut> flowOut() const;

  void kelHandleSmbusSerializeSing(Kel::Name const& key, Kel::Ptr<Smbus::Bus> const& member);
  bool kelHandleSmbusSerializeColl();
  Kel::Ptr<Smbus::Bus::KelNboAttrLogSa> smbusNboAttrLogAdapterIs(
      Kel_BitSet flags, Kel::Ptr<Smbus::Bus> const& child, unsigned syncMode,
      Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel);
  Kel::Ptr<Smbus::Bus::KelNboAttrLogSa> smbusNboAttrLogAdapter(
      Kel::Ptr<Smbus::Bus const> const& /*child*/) const {
    return nullptr;
  }
  Kel::Ptr<Smbus::Bus::KelNboAttrLogSa> smbusNboAttrLogAdapterDel(
      Kel::Ptr<Smbus::Bus> const& child);

  void kelHandleMdioBusSerializeSing(Kel::Name const& key, Kel::Ptr<Mdio::Bus> const& member);
  bool kelHandleMdioBusSerializeColl();
  Kel::Ptr<Mdio::Bus::KelNboAttrLogSa> mdioBusNboAttrLogAdapterIs(
      Kel_BitSet flags, Kel::Ptr<Mdio::Bus> const& child, unsigned syncMode,
      Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel);
  Kel::Ptr<Mdio::Bus::KelNboAttrLogSa> mdioBusNboAttrLogAdapter(
      Kel::Ptr<Mdio::Bus const> const& /*child*/) const {
    return nullptr;
  }
  Kel::Ptr<Mdio::Bus::KelNboAttrLogSa> mdioBusNboAttrLogAdapterDel(
      Kel::Ptr<Mdio::Bus> const& child);
};

class KEL_EXPORT SelvaneCardBase::KelNboAttrLogSa::FlowOut : public Kel::NboAttrLog::FlowOut {
 public:
  /// The class's own dirty bits. The number is its level: 0 if it derives from `Kel::Entity`
  /// itself, 1 if from such a class, and so on: its depth in `Tables.h`, less 2.
  class KelDirtyBitSet0 : public DirtyBits {
   public:
    void kelIsIsNondestructingDirtyIs(bool dirty);
    void kelIsSmbusDirtyIs(bool dirty);
    void kelIsMdioBusDirtyIs(bool dirty);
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
