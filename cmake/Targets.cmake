# What the project's own targets have in common. None of it reaches a program that links them,
# apart from the include folders and the language standard.

function(selvane_set_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  set_target_properties(${target} PROPERTIES
    CXX_EXTENSIONS OFF
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# selvane_add_library(NAME INCLUDE_ROOT folder SOURCES files... [LINKS libraries...])
function(selvane_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "INCLUDE_ROOT" "SOURCES;LINKS")
  add_library(${name} SHARED ${arg_SOURCES})
  add_library(InvSelvaneCard::${name} ALIAS ${name})
  selvane_set_options(${name})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${arg_INCLUDE_ROOT}>)
  target_link_libraries(${name} PUBLIC ${arg_LINKS})

  # A library calls its own functions directly, and those of the others without a trampoline.
  target_compile_options(${name} PRIVATE -fno-semantic-interposition -fno-plt)
  target_link_options(${name} PRIVATE LINKER:-Bsymbolic-functions)
  # Type descriptors stay registered for good, so their code must stay mapped after dlclose.
  target_link_options(${name} PRIVATE LINKER:-z,nodelete)
  # A function declared and not defined fails the library's own link, not a program's. The runtime
  # of clang's sanitizers is linked into the program alone, so it is undefined here.
  if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    target_link_options(${name} PRIVATE LINKER:-z,defs)
  endif()

  set(exports ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Exports.map)
  target_link_options(${name} PRIVATE LINKER:--version-script=${exports})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${exports})

  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    INSTALL_RPATH "$ORIGIN")
endfunction()
