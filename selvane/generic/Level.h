// One class level of a generic interface. It serves the attributes that its entity class declares,
// and hands every other number to the level below.
#pragma once

#include <selvane/generic/Cursors.h>
#include <selvane/generic/Handlers.h>
#include <selvane/generic/Operations.h>

namespace Inventory {

template <class Entity, class Below>
class Level : public Below {
 public:
  using AttributeIteratorConst = Kel::GenericIf::AttributeIteratorConst;

  void handleNotification(Kel::ActivityConfig* config) override {
    typename Below::Replaying const replaying(*this);
    Kel::AttributeId const pending = this->pendingAttribute();
    bool const whole = pending == Kel::GenericIf::kAllAttributes;
    bool const every = whole || pending == Kel::GenericIf::kSeveralAttributes;
    bool const isOwn = anyOwnRow<Entity>(
        [&]<class Row>(Row const& row) { return Logged<Row> && row.id == pending; });
    if (isOwn) {
      this->pendingAttributeIs(0);
    } else {
      Below::handleNotification(config);
    }

    forEachOwnRow<Entity>([&]<class Row>(Row const& row) {
      if constexpr (Logged<Row>) {
        if (!every && row.id != pending) return;
        this->redispatch(this->actsm());
        replay(*this, row, whole);
      }
    });
  }

  // With the walk inlined each row is a constant, which saves a quarter of a get or a set.
  [[gnu::flatten]] Result attributeOp(AttributeOp const& op,
                                      Kel::Ptr<Kel::GenericIf const> const& key,
                                      Kel::Ptr<Kel::GenericIf> const& value) override {
    this->checkConst(op);
    Result result;
    bool const handled = anyOwnRow<Entity>([&]<class Row>(Row const& row) {
      if constexpr (Operable<Row, Entity>) {
        if (row.id != op.id) return false;
        result = operate(entity(), row, {op, key, value, this->isConst()});
      }
      return Operable<Row, Entity>;
    });
    if (handled) return result;
    return Below::attributeOp(op, key, value);
  }

  AttributeIteratorConst attributeIteratorConst(Kel::AttributeId id) const override {
    if (!isOwnCollection(id)) return Below::attributeIteratorConst(id);
    return cursor(id, nullptr);
  }

  AttributeIteratorConst attributeIteratorKeyConst(
      Kel::AttributeId id, Kel::Ptr<Kel::GenericIf const> const& key) const override {
    if (!isOwnCollection(id)) return Below::attributeIteratorKeyConst(id, key);
    Kel::Name const name = this->nameIn(key);
    return cursor(id, &name);
  }

  Entity const* entityPtr() const noexcept override {
    return static_cast<Entity*>(this->rawNotifier());
  }
  Entity* entityPtr() noexcept override { return static_cast<Entity*>(this->rawNotifier()); }

  Kel::Ptr<typename Entity::GenericIf_> genericIfCloneTyped() const {
    return static_cast<typename Entity::GenericIf_*>(this->genericIfClone().get());
  }

 protected:
  using Below::Below;

  /// For the constructor of `Entity::GenericIf_`.
  void startLevel(Kel::Ptr<Entity> const& entity) {
    auto& self = static_cast<typename Entity::GenericIf_&>(*this);
    self.relayIs(Entity::GenericIf_::GenericIf_Adapter_::GenericIf_Adapter_Is(entity, &self));
  }

 private:
  Entity& entity() const { return static_cast<Entity&>(this->heldEntity()); }

  static bool isOwnCollection(Kel::AttributeId id) {
    return anyOwnRow<Entity>(
        [&]<class Row>(Row const& row) { return Collection<Row> && row.id == id; });
  }

  AttributeIteratorConst cursor(Kel::AttributeId id, Kel::Name const* key) const {
    Kel::GenericIf::IteratorHandle handle;
    forEachOwnRow<Entity>([&]<class Row>(Row const& row) {
      if constexpr (Collection<Row>) {
        if (row.id == id) handle = openCursor(entity(), row, key);
      }
    });
    return {this, id, std::move(handle)};
  }
};

}  // namespace Inventory
