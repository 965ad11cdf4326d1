// What the writers do.
#pragma once

#include <simulation/Node.h>

#include <functional>
#include <map>
#include <optional>

namespace Simulation {

/// Each history changes only some of the attributes, under few keys, so that changes collide.
class Workload {
 public:
  /// Puts cards into their writers' directories, and fills them. With roaming writers, some cards
  /// then go to writers that have to wait for them.
  Workload(Script& script, Writers& writers);

  /// For when the connections are idle.
  void chooseWriters();

  /// Changes an attribute of one of the cards.
  void change();
  /// Puts an empty card of any class in the place of one, or takes one away.
  void replaceCard();
  /// Enters into the directory an entity that cards may refer to, or takes one out. While it is in
  /// there, a reference to it has to wait until it is attached.
  void shelve();
  /// Lets go of an entity that cards may refer to. The next of that name is a new object.
  void dropFromStock();
  /// A writer takes into its stock something that a card refers to, which may be another node's.
  /// If that is a pin, the writer's own card refers to it at once.
  void borrow();
  /// Has two pins of a card change places. For a moment the card refers to only one of them.
  void swapPins();
  /// Gives a card, at its writer, a reactor that changes it when it hears of a change: be it one
  /// that a record brings while the card's first sync comes from the other end.
  void addScribe(Kel::Ptr<Card> const& card);
  void addScribe();

 private:
  class Scribe;

  /// False if the card has no such attribute.
  using Change = std::function<bool(Card&)>;
  /// What one node has at hand to refer to, by name.
  using Stock = std::map<std::string, Kel::Ptr<Kel::Entity>>;

  template <class CardType, class Apply>
  void define(Apply apply);
  template <class CardType, class Add, class Delete, class DeleteAll, class Notify>
  void defineCollection(char const* name, char const* keyPrefix, Add add, Delete del,
                        DeleteAll delAll, Notify notify);
  template <class Target, class... Operations>
  void defineReferences(char const* name, char const* keyPrefix,
                        void (SlaveCard::*add)(Kel::Ptr<Target> const&), Operations... operations);
  template <class Set, class Delete>
  void defineDomain(char const* name, Set set, Delete del);
  template <class CardType>
  void defineAddresses();
  void defineChanges();

  template <class... Words>
  void note(Card const& card, Words const&... words) {
    script_.note(card.name().view(), words...);
  }
  /// Makes one of the history's changes, if the card has its attribute. False if not.
  bool change(Card& card);
  Kel::Name anyCardName();
  Node& writerOf(Kel::Name const& card) const { return writers_.of(card.str()); }
  void newCard(Kel::Name const& name);
  Kel::Name anyKey(char const* prefix, std::size_t count);
  template <class Target>
  Kel::Ptr<Target> fromStock(Card const& card, Kel::Name const& name);
  Kel::Ptr<Inventory::GpioPin> anyGpioPin(Card const& card);

  Script& script_;
  Writers& writers_;
  std::size_t cardCount_;
  std::size_t firstKey_;  // Other names lie in another order in a collection.
  std::size_t keyCount_;
  std::size_t deletableKeyCount_;  // The others are deleted only with their whole collection.
  std::vector<Change> changes_;
  std::map<Node const*, Stock> stocks_;
  std::vector<Kel::Ptr<MemberReactor>> scribes_;
  // The member that the reactor which writes now has heard of: a change of its collection may be
  // one of that member, as an answer.
  std::optional<std::pair<std::string_view, Kel::Name>> heard_;
};

}  // namespace Simulation
