#pragma once

#include <selvane/types/SelvaneSlaveCard.h>
#include <zorvik/EthAddr.h>

namespace Inventory {

/// A PCIe line card: a slave card with a range of Ethernet addresses.
class KEL_EXPORT SelvanePcieLinecard : public SelvaneSlaveCard {
 public:
  class NotifieeConst;
  class Notifiee;
  class KelNboAttrLogSa;
  class KEL_HIDDEN GenericIf_;
  class KEL_HIDDEN _Type;
  struct KEL_HIDDEN Attr;

  explicit SelvanePcieLinecard(Kel::Name name);

  Kel::KelType* fwkType() const override { return _fwkType(); }
  static Kel::KelType* _fwkType();
  ~SelvanePcieLinecard() override;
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

class KEL_EXPORT SelvanePcieLinecard::NotifieeConst : public SelvaneSlaveCard::NotifieeConst {
 public:
  static constexpr std::uint8_t kClassTag = 1 << 3;

  NotifieeConst() noexcept { classTagIs(kClassTag); }

  /// Null if there is none, or if it is a card of another class.
  Kel::Ptr<SelvanePcieLinecard const> notifier() const {
    return Kel::entityCast<SelvanePcieLinecard>(rawNotifier());
  }

  virtual void onMinAddr() {}
  virtual void onMaxAddr() {}
};

class KEL_EXPORT SelvanePcieLinecard::Notifiee : public SelvanePcieLinecard::NotifieeConst {
 public:
  Kel::Ptr<SelvanePcieLinecard> notifier() const {
    return Kel::entityCast<SelvanePcieLinecard>(rawNotifier());
  }
};

/// A new card that has no parent. Never null.
KEL_EXPORT Kel::Ptr<SelvanePcieLinecard> selvanePcieLinecardFactory(Kel::Name name);

}  // namespace Inventory
