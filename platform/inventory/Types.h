// The inventory types that cards own or refer to. Each has a name and nothing else, but for the
// `parentDir` of a power domain:
//
//     auto pin = Kel::makePtr<Inventory::GpioPin>("powerGood");
#pragma once

#include <inventory/Sibling.h>

namespace Inventory {

class KEL_EXPORT GpioPin : public Sibling<GpioPin> {
 public:
  using Sibling::Sibling;
  static Kel::KelType* _fwkType();
};

class KEL_EXPORT PowerController : public Sibling<PowerController> {
 public:
  using Sibling::Sibling;
  static Kel::KelType* _fwkType();
};

class KEL_EXPORT PciFpga : public Sibling<PciFpga> {
 public:
  using Sibling::Sibling;
  static Kel::KelType* _fwkType();
};

class KEL_EXPORT XilinxPartialReconfig : public Sibling<XilinxPartialReconfig> {
 public:
  using Sibling::Sibling;
  static Kel::KelType* _fwkType();
};

namespace Smbus {
class KEL_EXPORT Bus : public Sibling<Bus> {
 public:
  using Sibling::Sibling;
  static Kel::KelType* _fwkType();
};
}  // namespace Smbus

namespace Mdio {
class KEL_EXPORT Bus : public Sibling<Bus> {
 public:
  using Sibling::Sibling;
  static Kel::KelType* _fwkType();
};
}  // namespace Mdio

class KEL_EXPORT StandbyDomain : public Sibling<StandbyDomain, PowerDomain> {
 public:
  using Sibling::Sibling;
  static Kel::KelType* _fwkType();
};

class KEL_EXPORT DaughterDomain : public Sibling<DaughterDomain, PowerDomain> {
 public:
  using Sibling::Sibling;
  static Kel::KelType* _fwkType();
};

class KEL_EXPORT MainPowerDomain : public Sibling<MainPowerDomain, PowerDomain> {
 public:
  using Sibling::Sibling;
  static Kel::KelType* _fwkType();
};

}  // namespace Inventory
