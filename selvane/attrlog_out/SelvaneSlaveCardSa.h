/*
 * Declares the state adapter that sends the attributes of SelvaneSlaveCard and the flow-out that
 * remembers which of them still have to go. Both extend their counterparts in SelvaneCardBase, so
 * a level handles its own attributes and leaves the inherited ones to its base. Changes come in
 * through the on-methods, whole collections through the methods ending in SerializeColl, and owned
 * children through the adapter methods. An attribute added here needs its on-method and its dirty
 * setter, and a collection the two serialize methods as well.
 */
#pragma once

#include <selvane/attrlog_out/FpgaPinSa.h>
#include <selvane/attrlog_out/SelvaneCardBaseSa.h>
#include <selvane/types/SelvaneSlaveCard.h>

namespace Inventory {

/// `SelvaneCardBase::KelNboAttrLogSa` describes the pattern that the members follow.
class KEL_EXPORT SelvaneSlaveCard::KelNboAttrLogSa
    : public AdapterLevel<SelvaneSlaveCard, SelvaneCardBase::KelNboAttrLogSa> {
 public:
  // Declared ahead because flowOut() names it; the definition has to follow this class, as it is a
  // nested class defined outside.
  class FlowOut;
  using KelNboAttrLogSaAdapter_ = SlaveCardRelay<SelvaneSlaveCard, KelNboAttrLogSa>;

  KelNboAttrLogSa(Kel_BitSet flags, Kel::Ptr<SelvaneSlaveCard> const& entity, unsigned syncMode,
                  Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel);

  // The on-methods say that something changed, not what it changed to; the value is read from the
  // entity when the record is written. They are virtual, so a more derived adapter can replace the
  // handling of one attribute.
  virtual void onStandbyDomain();
  virtual void onDaughterDomain();
  virtual void onMainPowerDomain();
  // A collection needs the key, as the attribute alone does not tell which member changed. The key
  // may belong to a member that is already gone, which is how a removal is reported.
  virtual void onPowerController(Kel::Name key);
  virtual void onPointOfLoad(Kel::Name key);
  virtual void onPinPowerGood();
  virtual void onPinTempAlert();
  virtual void onPinClkReset();
  virtual void onPinFpgaReset();
  virtual void onPinEcbPrimaryOn();
  virtual void onPinPort1Upstream();
  virtual void onPinPcieReset();
  virtual void onPinPcieFatalErr();
  virtual void onPinFpgaProgram();
  virtual void onPinEjectorClosed();
  virtual void onPinDpmAlert();
  virtual void onPinSmbusEnable();
  virtual void onPinPowerCycle();
  virtual void onZcmPciHotpluggable();
  virtual void onFpgaCrcCriticalPin(Kel::Name key);
  virtual void onPciFpga(Kel::Name key);
  virtual void onPartialReconfig(Kel::Name key);

  /// Null while nothing waits to be written.
  Kel::Ptr<FlowOut> flowOut() const;

  // The definition ignores out, so passing a different output here has no effect.
  Kel::Ptr<StandbyDomain::KelNboAttrLogSa> standbyDomainNboAttrLogAdapterIs(
      Kel_BitSet flags, Kel::Ptr<StandbyDomain> const& child, unsigned syncMode,
      Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel);
  Kel::Ptr<StandbyDomain::KelNboAttrLogSa> standbyDomainNboAttrLogAdapter(
      Kel::Ptr<StandbyDomain const> const& /*child*/) const {
    // Null for whatever child is asked about. The answer does not tell whether the child has an
    // adapter.
    return nullptr;
  }
  Kel::Ptr<StandbyDomain::KelNboAttrLogSa> standbyDomainNboAttrLogAdapterDel(
      Kel::Ptr<StandbyDomain> const& child);

  Kel::Ptr<DaughterDomain::KelNboAttrLogSa> daughterDomainNboAttrLogAdapterIs(
      Kel_BitSet flags, Kel::Ptr<DaughterDomain> const& child, unsigned syncMode,
      Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel);
  Kel::Ptr<DaughterDomain::KelNboAttrLogSa> daughterDomainNboAttrLogAdapter(
      Kel::Ptr<DaughterDomain const> const& /*child*/) const {
    return nullptr;
  }
  Kel::Ptr<DaughterDomain::KelNboAttrLogSa> daughterDomainNboAttrLogAdapterDel(
      Kel::Ptr<DaughterDomain> const& child);

  Kel::Ptr<MainPowerDomain::KelNboAttrLogSa> mainPowerDomainNboAttrLogAdapterIs(
      Kel_BitSet flags, Kel::Ptr<MainPowerDomain> const& child, unsigned syncMode,
      Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel);
  Kel::Ptr<MainPowerDomain::KelNboAttrLogSa> mainPowerDomainNboAttrLogAdapter(
      Kel::Ptr<MainPowerDomain const> const& /*child*/) const {
    return nullptr;
  }
  Kel::Ptr<MainPowerDomain::KelNboAttrLogSa> mainPowerDomainNboAttrLogAdapterDel(
      Kel::Ptr<MainPowerDomain> const& child);

  // Sends a single member outside a sweep, without begin or end markers, so it cannot cause the
  // peer to delete other members. A null member reports that key is gone.
  void kelHandlePowerControllerSerializeSing(Kel::Name const& key,
                                             Kel::Ptr<PowerController> const& member);
  // Returns false if the collection is still unfinished. It may be called again: the next sweep
  // goes on at the bookmark if there is still one for this collection, and otherwise starts over.
  bool kelHandlePowerControllerSerializeColl();

  void kelHandlePointOfLoadSerializeSing(Kel::Name const& key,
                                         Kel::Ptr<PowerController> const& member);
  bool kelHandlePointOfLoadSerializeColl();

  // This collection has both the serialize methods and the adapter methods, because its members
  // are written as children. The other three collections here have only the serialize methods.
  void kelHandleFpgaCrcCriticalPinSerializeSing(Kel::Name const& key,
                                                Kel::Ptr<FpgaPin> const& member);
  bool kelHandleFpgaCrcCriticalPinSerializeColl();
  Kel::Ptr<FpgaPin::KelNboAttrLogSa> fpgaCrcCriticalPinNboAttrLogAdapterIs(
      Kel_BitSet flags, Kel::Ptr<FpgaPin> const& child, unsigned syncMode,
      Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel);
  Kel::Ptr<FpgaPin::KelNboAttrLogSa> fpgaCrcCriticalPinNboAttrLogAdapter(
      Kel::Ptr<FpgaPin const> const& /*child*/) const {
    return nullptr;
  }
  Kel::Ptr<FpgaPin::KelNboAttrLogSa> fpgaCrcCriticalPinNboAttrLogAdapterDel(
      Kel::Ptr<FpgaPin> const& child);

  void kelHandlePciFpgaSerializeSing(Kel::Name const& key, Kel::Ptr<PciFpga> const& member);
  bool kelHandlePciFpgaSerializeColl();

  void kelHandlePartialReconfigSerializeSing(Kel::Name const& key,
                                             Kel::Ptr<XilinxPartialReconfig> const& member);
  bool kelHandlePartialReconfigSerializeColl();
};

class KEL_EXPORT SelvaneSlaveCard::KelNboAttrLogSa::FlowOut
    : public SelvaneCardBase::KelNboAttrLogSa::FlowOut {
 public:
  /// The class's own dirty bits. The number is its level: 0 if it derives from `Kel::Entity`
  /// itself, 1 if from such a class, and so on: its depth in `Tables.h`, less 2.
  class KelDirtyBitSet1 : public DirtyBits {
   public:
    // These setters change nothing but the bit. They neither write a record nor schedule a flush,
    // so whoever sets a bit must also see to it that the flow-out gets its turn.
    void kelIsStandbyDomainDirtyIs(bool dirty);
    void kelIsDaughterDomainDirtyIs(bool dirty);
    void kelIsMainPowerDomainDirtyIs(bool dirty);
    void kelIsPowerControllerDirtyIs(bool dirty);
    void kelIsPointOfLoadDirtyIs(bool dirty);
    void kelIsPinPowerGoodDirtyIs(bool dirty);
    void kelIsPinTempAlertDirtyIs(bool dirty);
    void kelIsPinClkResetDirtyIs(bool dirty);
    void kelIsPinFpgaResetDirtyIs(bool dirty);
    void kelIsPinEcbPrimaryOnDirtyIs(bool dirty);
    void kelIsPinPort1UpstreamDirtyIs(bool dirty);
    void kelIsPinPcieResetDirtyIs(bool dirty);
    void kelIsPinPcieFatalErrDirtyIs(bool dirty);
    void kelIsPinFpgaProgramDirtyIs(bool dirty);
    void kelIsPinEjectorClosedDirtyIs(bool dirty);
    void kelIsPinDpmAlertDirtyIs(bool dirty);
    void kelIsPinSmbusEnableDirtyIs(bool dirty);
    void kelIsPinPowerCycleDirtyIs(bool dirty);
    void kelIsZcmPciHotpluggableDirtyIs(bool dirty);
    void kelIsFpgaCrcCriticalPinDirtyIs(bool dirty);
    void kelIsPciFpgaDirtyIs(bool dirty);
    void kelIsPartialReconfigDirtyIs(bool dirty);
  };

  /// Every attribute whose number is at least `start` is dirty.
  FlowOut(Kel::Ptr<Kel::NboAttrLog::Out> const& out,
          Kel::Ptr<Kel::Entity::KelNboAttrLogSa> const& adapter, Kel::ConnectDesc const& desc,
          bool flag, Kel::AttributeId start);

  // Covers the inherited levels too. A derived flow-out that adds bits must override this again
  // and call this version, or changes would be overlooked on one side or the other.
  bool hasDirtyAttributes() const override;
  // A reference to the live bits, not a copy: it must not outlive the flow-out.
  KelDirtyBitSet1& kelDirtyBitSet1() noexcept { return dirty_; }

 private:
  KelDirtyBitSet1 dirty_;
};

}  // namespace Inventory
