// For tests of what happens once in a process. Their program links only the runtime.
#pragma once

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <kel/type/KelType.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Testing {

inline constexpr char const* kLibraryPath = SELVANE_LIBRARY_PATH;
/// The library of the types that cards own or refer to, which the card library loads.
inline constexpr char const* kSiblingsPath = SELVANE_SIBLINGS_PATH;

/// In the order of their registration.
inline constexpr std::array kTypeNames{"SelvaneCardBase",       "FpgaPin",
                                       "SelvaneSlaveCard",      "SelvanePcieLinecard",
                                       "SelvanePcieFabriccard", "SelvaneSupervisor"};

inline void* loadLibrary() {
  void* const handle = dlopen(kLibraryPath, RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw std::runtime_error(dlerror());
  return handle;
}

inline Kel::KelType const& inventoryType(std::string_view shortName) {
  std::string const name = std::string("Inventory::").append(shortName);
  Kel::KelType const* const type = Kel::KelType::typeNode(name);
  if (!type) throw std::runtime_error(name + " is not registered");
  return *type;
}

/// Runs `test` in a child process that has not loaded the library, and that exits normally.
inline void inFreshProcess(void (*test)()) {
  auto const runAndExit = [test] {
    EXPECT_EQ(dlopen(kLibraryPath, RTLD_NOW | RTLD_NOLOAD), nullptr);
    test();
    // Only the child's standard error and its exit code reach the parent.
    auto const& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result.total_part_count(); ++i) std::cerr << result.GetTestPartResult(i);
    std::exit(result.Failed() ? EXIT_FAILURE : EXIT_SUCCESS);
  };
  EXPECT_EXIT(runAndExit(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace Testing
