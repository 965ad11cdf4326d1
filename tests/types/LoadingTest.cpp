// What a program that does not link the library can learn from its file, and do once it is loaded.
#include <kel/entity/Dir.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "FreshProcess.h"

namespace Testing {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

// The null lookup before loading shows that the test program does not register the type itself, so
// whatever is found afterwards came in with the library. It also needs a process in which no other
// test has loaded the library.
TEST(Loading, CardsAreCreatedByTheNameOfTheirType) {
  inFreshProcess([] {
    EXPECT_EQ(Kel::KelType::typeNode("Inventory::SelvanePcieLinecard"), nullptr);
    loadLibrary();
    auto const dir = Kel::makePtr<Kel::Dir>("dir");
    for (char const* name :
         {"SelvaneCardBase", "SelvaneSupervisor", "SelvanePcieLinecard", "SelvanePcieFabriccard"}) {
      // The directory is only passed in: the new card reports no parent, and the directory still
      // has no entries after four cards.
      auto const card = inventoryType(name).newEntity("card", dir.get());
      EXPECT_EQ(card->fwkType(), &inventoryType(name));
      EXPECT_EQ(card->name(), "card");
      EXPECT_FALSE(card->parent());
    }
    EXPECT_TRUE(dir->entries().empty());

    // These two names are found as types too, but creating an entity from them throws an exception
    // that carries the name.
    for (char const* name : {"SelvaneSlaveCard", "FpgaPin"}) {
      EXPECT_THAT([&] { inventoryType(name).newEntity("card", nullptr); },
                  ThrowsMessage<Kel::RangeException>(HasSubstr(name)));
    }
  });
}

// Their library is loaded alone: the card library's rows register the types that they name, and
// would hide one that the siblings' library leaves out.
TEST(Loading, TheSiblingTypesComeWithTheLibrary) {
  inFreshProcess([] {
    // RTLD_NOW resolves undefined functions during the call, so a missing one fails here with the
    // text of dlerror() rather than at a later use.
    ASSERT_NE(dlopen(kSiblingsPath, RTLD_NOW | RTLD_LOCAL), nullptr) << dlerror();
    for (std::string const name :
         {"GpioPin", "PowerController", "PciFpga", "XilinxPartialReconfig", "Smbus::Bus",
          "Mdio::Bus", "StandbyDomain", "DaughterDomain", "MainPowerDomain"}) {
      EXPECT_EQ(inventoryType(name).newEntity("new", nullptr)->fwkType(), &inventoryType(name));
    }
  });
}

TEST(Loading, TypesAndEntitiesStayUsableAfterTheLibraryIsClosed) {
  inFreshProcess([] {
    void* const library = loadLibrary();
    Kel::KelType const& type = inventoryType("SelvanePcieLinecard");
    auto const before = type.newEntity("before", nullptr);
    // Both `before` and `type` are used again after this call, so neither the type's data nor the
    // code behind its entities may go away with the handle.
    ASSERT_EQ(dlclose(library), 0);
    EXPECT_EQ(before->attributeString(514), "minAddr");
    EXPECT_EQ(type.newEntity("after", nullptr)->attributeString(515), "maxAddr");

    // Loading again must give the same type node at the same address, not a second one under the
    // same name.
    loadLibrary();
    EXPECT_EQ(&inventoryType("SelvanePcieLinecard"), &type);
  });
}

TEST(Loading, TheDescriptorOfEachOwnAttributeIsHeldUntilExit) {
  inFreshProcess([] {
    // The map is static because the exit handler captures nothing. It is also constructed before
    // the handler is registered, so it is destroyed only after the handler has run.
    static std::map<Kel::KelAttr const*, std::uint32_t> counts;
    // Exit handlers run last first, so this one comes after the library's.
    std::atexit([] {
      for (auto const& [attr, count] : counts) {
        // Exactly one reference must have gone since the count was taken: a descriptor recorded
        // with 3 has to show 2 here.
        if (attr->referenceCount() == count - 1) continue;
        std::cerr << attr->name() << " was not released\n";
        // Calling exit() again from an exit handler is undefined, so _Exit sets the failing status
        // and ends the process at once.
        std::_Exit(EXIT_FAILURE);
      }
    });
    loadLibrary();
    for (char const* name : kTypeNames) {
      Kel::KelType const& type = inventoryType(name);
      for (auto const& attr : type.attributeQ()) {
        // An attribute is the type's own if its scope returns this very descriptor for the name.
        // Others that attributeQ() yields are passed over.
        bool const isOwn = type.attrScope().attr(attr->name()) == attr;
        if (isOwn) counts[attr.get()] = attr->referenceCount();
      }
    }
    // Without this check, a loop that recorded nothing would leave the exit handler nothing to
    // compare, and the test would pass.
    EXPECT_EQ(counts.size(), 43U);
  });
}

template <class T>
T readAt(std::string const& file, std::size_t offset) {
  // Copying the bytes avoids reading a T from an address that may not be aligned for it. T has to
  // be trivially copyable, as the ELF headers are.
  T value;
  std::memcpy(&value, file.substr(offset, sizeof value).data(), sizeof value);
  return value;
}

TEST(Loading, TheFileListsItsTypesInASectionOfTheirOwn) {
  std::ostringstream contents;
  contents << std::ifstream(kLibraryPath, std::ios::binary).rdbuf();
  std::string const file = contents.str();
  ASSERT_TRUE(file.starts_with(ELFMAG));

  auto const header = readAt<ElfW(Ehdr)>(file, 0);
  auto const sectionAt = [&](std::size_t index) {
    // The step between section headers is taken from the file: with an e_shentsize of 64, header 3
    // lies 192 bytes after e_shoff.
    return readAt<ElfW(Shdr)>(file, header.e_shoff + index * header.e_shentsize);
  };
  std::map<std::string, ElfW(Shdr)> sections;
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    // A section's name is an offset into the string table that e_shstrndx selects. The key is read
    // from there up to its terminating NUL.
    sections[&file.at(sectionAt(header.e_shstrndx).sh_offset + sectionAt(i).sh_name)] =
        sectionAt(i);
  }
  auto const& section = sections.at(".kel.type");
  EXPECT_EQ(section.sh_flags & (SHF_ALLOC | SHF_WRITE), unsigned{SHF_ALLOC | SHF_WRITE});
  EXPECT_EQ(section.sh_addralign, 32U);

  std::string expected;
  for (std::string const name : kTypeNames) {
    // The one name of 32 bytes or more begins at the next multiple of 32.
    if (name == "SelvanePcieFabriccard") expected.resize(128);
    // The '\0' is appended as a character and so becomes part of the string: the entry for
    // SelvanePcieFabriccard takes 11 + 21 + 1 = 33 bytes.
    expected += "Inventory::" + name + '\0';
  }
  std::string actual = file.substr(section.sh_offset, section.sh_size);
  // Keeps the last name and one NUL: if the last other byte is at index 40, the size becomes 42.
  // The minimum stops resize() from adding a NUL that the section lacks.
  actual.resize(
      std::min(actual.size(), actual.find_last_not_of('\0') + 2));  // A sanitizer pads it.
  EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace Testing
