#pragma once

#include <selvane/types/SelvaneCardBase.h>
#include <zorvik/EthAddr.h>

namespace Inventory {

/// The supervisor card: a card with a range of Ethernet addresses.
class KEL_EXPORT SelvaneSupervisor : public SelvaneCardBase {
 public:
  class NotifieeConst;
  class Notifiee;
  class KelNboAttrLogSa;
  class KEL_HIDDEN GenericIf_;
  class KEL_HIDDEN _Type;
  struct KEL_HIDDEN Attr;

  explicit SelvaneSupervisor(Kel::Name name);

  Kel::KelType* fwkType() const override { return _fwkType(); }
  static Kel::KelType* _fwkType();
  ~SelvaneSupervisor() override;
  Kel::String8 attributeString(Kel::AttributeId id) const override;
  Kel::Ptr<Kel::Entity::KelNboAttrLogSa> kelNboAttrLogSaIs(
      Kel::Kel_BitSet flags, unsigned syncMode, Kel::Ptr<Kel::NboAttrLog::Out> const& out,
      Kel::PtrInterface* msgChannel) override;

  Zorvik::EthAddr minAddr() const { return minAddr_; }
  void minAddrIs(Zorvik::EthAddr const& address);

  Zorvik::EthAddr maxAddr() const { return maxAddr_; }
  void maxAddrIs(Zorvik::EthAddr const& address);

 private:
  Zorvik::EthAddr minAddr_;
  Zorvik::EthAddr maxAddr_;
};

class KEL_EXPORT SelvaneSupervisor::NotifieeConst : public SelvaneCardBase::NotifieeConst {
 public:
  static constexpr std::uint8_t kClassTag = 1 << 2;

  NotifieeConst() noexcept { classTagIs(kClassTag); }

  /// Null if there is none, or if it is a card of another class.
  Kel::Ptr<SelvaneSupervisor const> notifier() const {
    return Kel::entityCast<SelvaneSupervisor>(rawNotifier());
  }

  virtual void onMinAddr() {}
  virtual void onMaxAddr() {}
};

class KEL_EXPORT SelvaneSupervisor::Notifiee : public SelvaneSupervisor::NotifieeConst {
 public:
  Kel::Ptr<SelvaneSupervisor> notifier() const {
    return Kel::entityCast<SelvaneSupervisor>(rawNotifier());
  }
};

/// A new card that has no parent. Never null.
KEL_EXPORT Kel::Ptr<SelvaneSupervisor> selvaneSupervisorFactory(Kel::Name name);

}  // namespace Inventory
