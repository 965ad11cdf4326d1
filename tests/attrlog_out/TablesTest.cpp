// What the compiler does not notice when an attribute is added. These tests find a new row by
// themselves.
#include "Link.h"

#include <selvane/types/Tables.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace Testing {
namespace {

// The language cannot list the members of a class, so the rows are taken from the header's text.
TEST(Tables, EveryRowHasItsPlaceInAll) {
  std::ostringstream contents;
  contents << std::ifstream(TABLES_HEADER).rdbuf();
  std::string const text = contents.str();
  std::regex const numberAndName(R"re((\d+),\s*"(\w+)")re");
  Lines defined;
  for (std::sregex_iterator row(text.begin(), text.end(), numberAndName), end; row != end; ++row) {
    defined.push_back(row->format("$1 $2"));
  }

  Lines listed;
  forEachType([&]<class Entity>(std::type_identity<Entity>) {
    forEachOwnRow<Entity>([&](auto const& row) {
      bool const isTheRuntimes = row.id <= Kel::kHasAttrLogInterfaceId;
      if (!isTheRuntimes) listed.push_back(std::to_string(row.id).append(" ").append(row.name));
    });
  });
  EXPECT_THAT(listed, testing::UnorderedElementsAreArray(defined));
}

// Its table of types gives each logged attribute of a class on the class's line, as "N `name`".
TEST(Tables, TheFormatPageGivesEveryLoggedRowAndNoOther) {
  std::ifstream page(WIRE_FORMAT_PAGE);
  std::string line;
  while (std::getline(page, line) && !line.starts_with("| Type, after `Inventory::` (base) |")) {
    continue;
  }
  std::getline(page, line);  // the line under the heads
  std::regex const typeCell(R"re(^\| `(\w+)`[^|]*\|)re");
  std::regex const numberAndName(R"re((\d+) `(\w+)`)re");
  std::set<std::string> onThePage;
  while (std::getline(page, line) && line.starts_with('|')) {
    std::smatch type;
    if (!std::regex_search(line, type, typeCell)) continue;
    std::string const attributes = type.suffix();
    for (std::sregex_iterator row(attributes.begin(), attributes.end(), numberAndName), end;
         row != end; ++row) {
      onThePage.insert(row->format("$1 $2 of Inventory::") + type[1].str());
    }
  }

  std::set<std::string> inTheTables;
  forEachType([&]<class Entity>(std::type_identity<Entity>) {
    forEachOwnRow<Entity>([&]<class Row>(Row const& row) {
      if (Logged<Row>) {
        inTheTables.insert(std::to_string(row.id) + " " + std::string(row.name) + " of " +
                           std::string(Entity::Attr::qualifiedName));
      }
    });
  });
  for (std::string const& row : inTheTables) {
    if (!onThePage.contains(row)) ADD_FAILURE() << row << " is not in docs/wire-format.md";
  }
  for (std::string const& row : onThePage) {
    if (!inTheTables.contains(row)) {
      ADD_FAILURE() << "docs/wire-format.md gives " << row << ", which the tables do not log";
    }
  }
}

// `doNotification` takes the way of a change, through the relay.
void expectRecord(Link& link, Ptr<Kel::Entity> const& entity, Kel::AttributeId id) {
  Kel::Name key("key");
  link.adapter(entity)->doNotification(id, &key);
  EXPECT_THAT(link.take(), testing::ElementsAre(testing::ContainsRegex("^-?" + std::to_string(id))))
      << entity->attributeString(id) << " of " << entity->fwkType()->name() << " is not relayed";
}

TEST(Tables, EveryLoggedRowIsRelayedToItsWriter) {
  forEachType([]<class Entity>(std::type_identity<Entity>) {
    auto const make = [](auto const&... argument) { return makePtr<Entity>("card", argument...); };
    Ptr<Kel::Entity> const entity = std::apply(make, ArgumentsOf<Entity>().values());
    Link link;
    link.sync(entity);
    forEachRow<Entity>([&]<class Row>(Row const& row) {
      if (Logged<Row>) expectRecord(link, entity, row.id);
    });
  });
}

}  // namespace
}  // namespace Testing
