/*
 * Describes nine inventory types to the framework through one descriptor class, so that they can
 * be made by name, rebuilt from the replication stream and read by attribute number. Each
 * `_fwkType` returns its `descriptor<T>`, a `SiblingType` that is published on first use and knows
 * the size, the factory and whether the type is a power domain. Local, generic and replicated
 * creation all end in that factory. In the other direction `SiblingAdapter` writes the record that
 * `newEntityFromAttrLog` reads, so the two must change together.
 */
#include <inventory/Types.h>

#include <kel/attrlog/Exceptions.h>
#include <kel/generic/ArgumentList.h>
#include <kel/generic/GenericIfEntity.h>

#include <array>

namespace Inventory {
namespace {

// Answers for `parentDir` itself and leaves the other attributes to the base.
class PowerDomainGenericIf final : public Kel::GenericIfEntity {
 public:
  using GenericIfEntity::GenericIfEntity;

  Kel::Ptr<GenericIf> attributeOp(AttributeOp const& op, Kel::Ptr<GenericIf const> const& key,
                                  Kel::Ptr<GenericIf> const& value) override {
    if (op.id != PowerDomain::kParentDirId) return GenericIfEntity::attributeOp(op, key, value);
    checkConst(op);
    checkPlainGet("parentDir", op, key);
    // The cast relies on `genericIfForObject`, which makes this class only for domain types. The
    // directory is handed on with the constness of this handle.
    return Kel::KelType::genericIf(static_cast<PowerDomain&>(heldEntity()).parentDir(), isConst());
  }
};

class SiblingType final : public Kel::KelType {
 public:
  using Factory = Kel::Ptr<Kel::Entity> (*)(Kel::Name name, Kel::Dir* parentDir);

  // The short name is what follows the last colon: "Inventory::Smbus::Bus" gives "Bus". Without a
  // colon, `rfind` returns `npos`, adding 1 wraps to 0, and the whole text is taken. Both bus
  // types are called "Bus", so only the qualified name tells them apart.
  SiblingType(std::string_view qualifiedName, unsigned size, bool isDomain, Factory factory)
      : KelType(qualifiedName.substr(qualifiedName.rfind(':') + 1), Kel::Entity::_fwkType()),
        qualifiedName_(qualifiedName),
        isDomain_(isDomain),
        factory_(factory) {
    sizeIs(size);
    isEntityIs(true);
    hasGenericIfSupportIs(true);
    inheritAttributes();
    // Names and types are queued in step, in the order in which the factory takes the arguments.
    constructorArgNameQEnq("name");
    constructorArgTypeQEnq("Kel::Name");
    if (isDomain) {
      constructorArgNameQEnq("parentDir");
      constructorArgTypeQEnq("Kel::Dir");
      attributeQEnq(attrScope().attrIs("parentDir", Kel::Dir::_fwkType(), nullptr, {},
                                       PowerDomain::kParentDirId));
    }
    typeNodeIs(this, qualifiedName);
  }

  std::string_view qualifiedName() const noexcept { return qualifiedName_; }
  bool isDomain() const noexcept { return isDomain_; }

  Kel::Ptr<Kel::Entity> newEntity(Kel::Name const& name, Kel::Dir* dir) const override {
    return factory_(name, dir);
  }

  Kel::Ptr<Kel::Entity> newEntityFromAttrLog(
      Kel::Ptr<Kel::NboAttrLog::In> const& in) const override {
    // Read in a statement of its own, because C++ does not fix the order in which arguments of one
    // call are evaluated, and the stream has the name before the directory.
    Kel::Name const name = Kel::validPtr(in)->nextString();
    // Only domains have this second field. Reading it for another type would eat into whatever
    // follows in the stream.
    return factory_(name, isDomain_ ? in->nextEntity<Kel::Dir>().get() : nullptr);
  }

  using KelType::genericIf;
  Kel::Ptr<Kel::GenericIf> genericIf(Kel::GenericIf const* list, bool /*isConst*/) const override {
    Kel::ArgumentReader arguments(list);
    auto const entityName = arguments.nextValue<Kel::Name>("name");
    auto const parentDir = isDomain_ ? arguments.nextEntity<Kel::Dir>("parentDir") : nullptr;
    arguments.finish(name().view());
    // The handle to the new entity is not const, whatever the caller passed.
    return genericIfForObject(factory_(entityName, parentDir.get()).get(), false);
  }

  Kel::Ptr<Kel::GenericIf> genericIfForObject(Kel::PtrInterface* object,
                                              bool isConst) const override {
    if (!isDomain_) return KelType::genericIfForObject(object, isConst);
    auto result = Kel::makePtr<PowerDomainGenericIf>(const_cast<SiblingType*>(this), isConst);
    result->notifierIs(object);
    return result;
  }

 private:
  // A view, not a copy: the text must outlive the descriptor. The callers below pass string
  // literals, which do.
  std::string_view qualifiedName_;
  bool isDomain_;
  Factory factory_;
};

template <class T>
constexpr bool kIsDomain = std::is_base_of_v<PowerDomain, T>;

template <class T>
Kel::Ptr<Kel::Entity> make(Kel::Name name, [[maybe_unused]] Kel::Dir* parentDir) {
  // The two groups have different constructors, so the choice must be made at compile time. Types
  // that are not domains drop the directory.
  if constexpr (kIsDomain<T>) {
    return Kel::makePtr<T>(std::move(name), parentDir);
  } else {
    return Kel::makePtr<T>(std::move(name));
  }
}

template <class T>
Kel::KelType* descriptor(std::string_view qualifiedName) {
  // Each `T` has its own static, so a type is published once, even if several threads ask for it
  // first.
  static Kel::KelType* const type = Kel::publishType(
      Kel::makePtr<SiblingType>(qualifiedName, unsigned{sizeof(T)}, kIsDomain<T>, &make<T>));
  return type;
}

}  // namespace

using Kel::KelType;

KelType* GpioPin::_fwkType() { return descriptor<GpioPin>("Inventory::GpioPin"); }
KelType* PowerController::_fwkType() {
  return descriptor<PowerController>("Inventory::PowerController");
}
KelType* PciFpga::_fwkType() { return descriptor<PciFpga>("Inventory::PciFpga"); }
KelType* XilinxPartialReconfig::_fwkType() {
  return descriptor<XilinxPartialReconfig>("Inventory::XilinxPartialReconfig");
}
// Within a member of `Smbus::Bus`, plain `Bus` means that class. In the definition after it, the
// same word means the `Mdio` one.
KelType* Smbus::Bus::_fwkType() { return descriptor<Bus>("Inventory::Smbus::Bus"); }
KelType* Mdio::Bus::_fwkType() { return descriptor<Bus>("Inventory::Mdio::Bus"); }
KelType* StandbyDomain::_fwkType() { return descriptor<StandbyDomain>("Inventory::StandbyDomain"); }
KelType* DaughterDomain::_fwkType() {
  return descriptor<DaughterDomain>("Inventory::DaughterDomain");
}
KelType* MainPowerDomain::_fwkType() {
  return descriptor<MainPowerDomain>("Inventory::MainPowerDomain");
}

// A peer may name any of the types before this process has used it.
[[maybe_unused]] static std::array const kRegistered{
    GpioPin::_fwkType(),        PowerController::_fwkType(),
    PciFpga::_fwkType(),        XilinxPartialReconfig::_fwkType(),
    Smbus::Bus::_fwkType(),     Mdio::Bus::_fwkType(),
    StandbyDomain::_fwkType(),  DaughterDomain::_fwkType(),
    MainPowerDomain::_fwkType()};

Kel::String8 PowerDomain::attributeString(Kel::AttributeId id) const {
  return id == kParentDirId ? "parentDir" : Entity::attributeString(id);
}

// Compares the directories only. Two domains without one count as equal, even if one of them had a
// directory that is gone by now.
bool PowerDomain::hasSameConstructorArguments(Kel::Entity const& other) const {
  auto const* const domain = dynamic_cast<PowerDomain const*>(&other);
  return domain && domain->parentDir() == parentDir();
}

SiblingAdapter::SiblingAdapter(Kel_BitSet flags, Kel::Entity& entity, unsigned syncMode,
                               Kel::Ptr<Kel::NboAttrLog::Out> const& out,
                               Kel::PtrInterface* msgChannel)
    : KelNboAttrLogSa(Listening::Directly, flags, syncMode, out, msgChannel) {
  // The entity is set before listening is turned on, so that there is something to listen to.
  rawNotifierIs(&entity);
  KelNboAttrLogSa::isRegisteredNotifieeIs(true);
}

void SiblingAdapter::doSerializeOrphan() {
  Kel::Entity const* const entity = kelNotifierEntity();
  auto const* const type = entity ? dynamic_cast<SiblingType const*>(entity->fwkType()) : nullptr;
  // Writes nothing if the entity has gone, its type is not described by a `SiblingType`, or there
  // is no output.
  if (!type || !nboAttrLogOut()) return;
  // A reference among the arguments that has no id yet is announced in the record's place, and
  // the record is written again behind it.
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    try {
      return writeOrphanRecord(std::array{type->qualifiedName()}, [&](Kel::NboAttrLog::Out& out) {
        // The empty id keeps the field that `newEntityFromAttrLog` reads for a domain, and gives
        // the replica a null directory.
        if (type->isDomain()) out << Kel::EntityId();  // A directory means nothing to the peer.
      });
    } catch (Kel::AttrLogRecordException const&) {
      // The first two failures lead to another try. The third is passed on to the caller.
      if (attempt == kAttempts) throw;
    }
  }
}

}  // namespace Inventory
