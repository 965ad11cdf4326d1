// What the compiler does not notice when an attribute is added. These tests find a new row by
// themselves.
#include "Link.h"

#include <selvane/types/Tables.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <type_traits>

namespace Testing {
namespace {

std::string contentsOf(char const* path) {
  std::ostringstream contents;
  contents << std::ifstream(path).rdbuf();
  return contents.str();
}

/// As "406 fpgaCrcCriticalPin of Inventory::SelvaneSlaveCard".
std::string describe(auto const& row, std::string_view qualifiedName) {
  return std::to_string(row.id) + " " + std::string(row.name) + " of " + std::string(qualifiedName);
}

// The language cannot list the members of a class, so the rows are taken from the header's text.
TEST(Tables, EveryRowHasItsPlaceInAll) {
  std::string const text = contentsOf(TABLES_HEADER);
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

// Nothing in the library calls a collection's callback without a key, which its relay passes to a
// generic interface as a change of the whole collection.
TEST(Tables, EveryCollectionIsRelayedWhole) {
  std::string const relays = contentsOf(RELAYS_HEADER);
  forEachType([&]<class Entity>(std::type_identity<Entity>) {
    forEachOwnRow<Entity>([&]<class Row>(Row const& row) {
      if constexpr (Collection<Row>) {
        std::string name(row.name);
        name.front() = static_cast<char>(std::toupper(name.front()));
        std::regex const line("void on" + name +
                              R"re(\(\)\s+override\s+\{\s*this->relayWhole\(Attr::)re" +
                              std::string(row.name) + R"re(\);\s*\})re");
        EXPECT_TRUE(std::regex_search(relays, line))
            << describe(row, Entity::Attr::qualifiedName)
            << " has no line in selvane/types/Relays.h that calls relayWhole";
      }
    });
  });
}

// Its table of types gives each logged attribute of a class on the class's line, as "N `name`", in
// a sentence that names the kind: "Members: 389 `powerController`, ..." or "405 `name`: boolean".
// Returns the words of each row's sentence, by "N name of Inventory::Type".
std::map<std::string, std::string> rowsOnTheFormatPage() {
  std::ifstream page(WIRE_FORMAT_PAGE);
  std::string line;
  while (std::getline(page, line) && !line.starts_with("| Type, after `Inventory::` (base) |")) {
    continue;
  }
  std::getline(page, line);  // the line under the heads
  std::regex const typeCell(R"re(^\| `(\w+)`[^|]*\|([^|]*))re");
  std::regex const sentences(R"re([^.]+)re");
  std::regex const numberAndName(R"re((\d+) `(\w+)`)re");
  std::map<std::string, std::string> onThePage;
  while (std::getline(page, line) && line.starts_with('|')) {
    std::smatch type;
    if (!std::regex_search(line, type, typeCell)) continue;
    std::string const attributes = type[2];
    for (std::sregex_iterator sentence(attributes.begin(), attributes.end(), sentences), end;
         sentence != end; ++sentence) {
      std::string const text = sentence->str();
      std::size_t const colon = text.find(": ");
      std::string before = text.substr(0, colon);
      std::string after = colon == std::string::npos ? "" : text.substr(colon + 2);
      if (!std::regex_search(before, numberAndName)) std::swap(before, after);  // "Words: numbers"
      for (std::sregex_iterator row(before.begin(), before.end(), numberAndName), last; row != last;
           ++row) {
        onThePage[row->format("$1 $2 of Inventory::") + type[1].str()] = after;
      }
    }
  }
  return onThePage;
}

TEST(Tables, TheFormatPageGivesEveryLoggedRowAndNoOther) {
  std::map<std::string, std::string> const onThePage = rowsOnTheFormatPage();
  std::set<std::string> inTheTables;
  forEachType([&]<class Entity>(std::type_identity<Entity>) {
    forEachOwnRow<Entity>([&]<class Row>(Row const& row) {
      if (Logged<Row>) inTheTables.insert(describe(row, Entity::Attr::qualifiedName));
    });
  });
  for (std::string const& row : inTheTables) {
    if (!onThePage.contains(row)) ADD_FAILURE() << row << " is not in docs/wire-format.md";
  }
  for (auto const& [row, words] : onThePage) {
    if (!inTheTables.contains(row)) {
      ADD_FAILURE() << "docs/wire-format.md gives " << row << ", which the tables do not log";
    }
  }
}

/// Part of the words under which the page gives a row of that kind.
template <class Row>
std::string_view wordsOfTheKind() {
  using Type = typename Row::Type;
  if constexpr (Row::kind == Kind::OwnedSingleton) {
    return "Single children";
  } else if constexpr (Row::kind == Kind::OwnedCollection) {
    return "Keyed children";
  } else if constexpr (Row::kind == Kind::ReferenceCollection) {
    return "Members";
  } else if constexpr (Row::kind == Kind::Reference) {
    return "References";
  } else if constexpr (std::is_same_v<Type, bool>) {
    return "boolean";
  } else if constexpr (std::is_integral_v<Type>) {
    return "numbers";
  } else {
    static_assert(std::is_same_v<Type, Zorvik::EthAddr>, "give the page's words for this type");
    return "Addresses";
  }
}

TEST(Tables, TheFormatPageGivesEachRowUnderTheWordsOfItsKind) {
  std::map<std::string, std::string> const onThePage = rowsOnTheFormatPage();
  forEachType([&]<class Entity>(std::type_identity<Entity>) {
    forEachOwnRow<Entity>([&]<class Row>(Row const& row) {
      if constexpr (Logged<Row>) {
        auto const page = onThePage.find(describe(row, Entity::Attr::qualifiedName));
        if (page == onThePage.end()) return;  // The test above reports it.
        EXPECT_THAT(page->second, testing::HasSubstr(wordsOfTheKind<Row>()))
            << page->first << " is given in docs/wire-format.md under the words of another kind";
      }
    });
  });
}

// The page says what the arguments of each type are in its paragraph on *Arguments*, which names
// the type. Nothing else reads the paragraph: a record of an unnamed type would look as if its
// arguments were nothing.
TEST(Tables, TheFormatPageGivesTheArgumentsOfEachTypeThatHasThem) {
  std::string const page = contentsOf(WIRE_FORMAT_PAGE);
  std::size_t const start = page.find("*Arguments* are:");
  ASSERT_NE(start, std::string::npos) << "docs/wire-format.md has no *Arguments*";
  std::string const arguments = page.substr(start, page.find("\n\n", start) - start);
  forEachType([&]<class Entity>(std::type_identity<Entity>) {
    forEachOwnRow<Entity>([&]<class Row>(Row const& row) {
      if constexpr (Owned<Row>) {
        using Member = typename Row::Member;
        if constexpr (!std::is_same_v<ArgumentsOf<Member>, NoArguments>) {
          std::string const type(Member::_fwkType()->name().view());
          EXPECT_THAT(arguments, testing::HasSubstr("`" + type + "`"))
              << "the *Arguments* of docs/wire-format.md do not name " << type << ", which "
              << describe(row, Entity::Attr::qualifiedName) << " makes with arguments";
        }
      }
    });
  });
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
