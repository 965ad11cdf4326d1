// Where a type library defines its types when it loads.
#pragma once

#include <kel/type/KelType.h>

namespace Kel {

/// A library opens its namespace, and in it each of its types; it defines the type's attributes,
/// and closes what it opened. The definitions end up in the descriptors.
class KEL_EXPORT IntrospectionReactor : public PtrInterface {
 public:
  /// Follows the definitions as they are made. Each call does nothing unless it is overridden.
  class Handler : public PtrInterface {
   public:
    virtual void onNameSpace(char const* /*name*/) {}
    virtual void onType(KelType const& /*type*/, KelType const& /*base*/) {}
    virtual void onAttr(KelAttr const& /*attr*/) {}
    virtual void onAttrContextExit() {}
    virtual void onScopeExit() {}
  };

  /// The process's one reactor. Never null.
  static Ptr<IntrospectionReactor> global();

  /// True unless it is changed. A library that loads while the reactor is inactive registers its
  /// types, but their attributes cannot be found by name.
  bool isActive() const noexcept { return active_; }
  void isActiveIs(bool active) noexcept { active_ = active; }
  /// The reactor holds the handler, which must not be null.
  void handlerIs(Ptr<Handler> const& handler) { handler_ = validPtr(handler); }

  void handleNameSpace(char const* name) { handler_->onNameSpace(name); }
  void handleType(Ptr<KelType const> const& type, Ptr<KelType const> const& base) {
    handler_->onType(*type, *base);
  }
  void handleAttr(Ptr<KelAttr> const& attr) { handler_->onAttr(*attr); }
  void handleAttrContextExit() { handler_->onAttrContextExit(); }
  void handleScopeExit() { handler_->onScopeExit(); }

  /// Defines an attribute that is no container, in the place of any inherited one of that name.
  /// `keyType` may be null.
  Ptr<KelAttr> defNoninstantiatingAttr(Ptr<KelType> const& owner, Name const& name,
                                       Ptr<KelType const> const& type,
                                       Ptr<KelType const> const& keyType,
                                       KelAttr::AttrFlags const& flags,
                                       KelAttr::KelAttrIntrospectionFlags introspectionFlags,
                                       AttributeId id);

 private:
  IntrospectionReactor() = default;

  Ptr<Handler> handler_ = makePtr<Handler>();
  bool active_ = true;
};

}  // namespace Kel
