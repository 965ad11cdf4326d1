// Attribute descriptors.
#pragma once

#include <kel/core/HashMap.h>

#include <cstdint>
#include <vector>

namespace Kel {

/// Describes one attribute of a type. A descriptor is also a scope that holds others by name: that
/// is how a type keeps its attributes.
class KEL_EXPORT KelAttr : public HashMapMember {
 public:
  /// Two words that the runtime keeps for tools, and does not read.
  struct AttrFlags {
    std::uint32_t w0 = 0;
    std::uint32_t w1 = 0;

    bool operator==(AttrFlags const&) const = default;
  };

  class KelAttrIntrospectionFlags {
   public:
    static constexpr unsigned isIndependentDomainAttr_ = 0x2;
    static constexpr unsigned isFunction_ = 0x8;
    static constexpr unsigned hasInternalIndex_ = 0x20;

    KelAttrIntrospectionFlags() noexcept = default;
    /// Throws `RangeException` for a value of more than six bits.
    explicit KelAttrIntrospectionFlags(unsigned value);
    unsigned value() const noexcept { return value_; }

   private:
    unsigned value_ = 0;
  };

  /// All that a descriptor says, apart from the attribute's name.
  struct Definition {
    AttributeId id = 0;
    /// The type that has the attribute, be it by inheritance.
    KelType const* owner = nullptr;
    /// The type of the value, or of a container's members.
    KelType const* type = nullptr;
    AttrFlags flags{};
    KelAttrIntrospectionFlags introspectionFlags{};

    // Of a keyed container. Null, empty and zero otherwise.
    KelType const* keyType = nullptr;
    KelAttr const* keyAttr = nullptr;
    Name keyAttrName{};
    unsigned collectionFlags = 0;

    // Of a container that makes its members: their constructor arguments.
    std::vector<Name> memberArgNames{};
    std::vector<Name> memberArgTypes{};
  };

  KelAttr(Name name, Definition definition) noexcept
      : HashMapMember(std::move(name)), definition_(std::move(definition)) {}

  AttributeId id() const noexcept { return definition_.id; }
  Definition const& definition() const noexcept { return definition_; }

  /// The descriptor that `derived` holds for this attribute, which it inherits.
  Ptr<KelAttr> derivedCopy(Ptr<KelType const> const& derived) const;
  void keyTypeIs(KelType const* type) noexcept { definition_.keyType = type; }
  void introspectionFlagsIs(KelAttrIntrospectionFlags flags) noexcept {
    definition_.introspectionFlags = flags;
  }
  void collectionFlagsIs(unsigned flags) noexcept { definition_.collectionFlags = flags; }
  void keyAttrNameIs(Name name) noexcept { definition_.keyAttrName = std::move(name); }
  void memberArgTypeQEnq(Name type) { definition_.memberArgTypes.push_back(std::move(type)); }
  void memberArgNameQEnq(Name name) { definition_.memberArgNames.push_back(std::move(name)); }

  // As the scope of a type.

  /// The attribute of that name, the type's own or inherited. Null if there is none.
  Ptr<KelAttr> attr(SharedString const& name) const noexcept;
  /// Adds an attribute. `keyAttr` may be null. Throws `NameInUseException`.
  Ptr<KelAttr> attrIs(Name name, Ptr<KelType const> const& type, KelAttr const* keyAttr,
                      AttrFlags const& flags, AttributeId id);
  /// Removes one of the type's own attributes and returns it. Null if there is none.
  Ptr<KelAttr> attrDel(Name const& name) noexcept;

 private:
  Definition definition_;
  HashMap<KelAttr> attrs_;
};

}  // namespace Kel
