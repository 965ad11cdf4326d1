# The installed tree holds no absolute path, so it can be moved.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

install(TARGETS InvSelvaneCard InvSiblings Zorvik Kel EXPORT InvSelvaneCard
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# Of the platform, all but what only its own sources include.
install(DIRECTORY platform/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h" REGEX "/(Sender|Receiver|ThreadEnd)\\.h$" EXCLUDE)

# Of the library, the one header and what it includes.
set(headerDir ${CMAKE_INSTALL_INCLUDEDIR}/selvane)
install(FILES selvane/InvSelvaneCard.h DESTINATION ${headerDir})
install(DIRECTORY selvane/types DESTINATION ${headerDir}
  FILES_MATCHING REGEX "/(Selvane[A-Za-z]+|FpgaPin|Collections|Relayed)\\.h$")
install(DIRECTORY selvane/attrlog_out DESTINATION ${headerDir}
  FILES_MATCHING REGEX "/([A-Za-z]+Sa|StateAdapters|AdapterLevel|DirtyBits)\\.h$")

set(packageDir ${CMAKE_INSTALL_LIBDIR}/cmake/InvSelvaneCard)
install(EXPORT InvSelvaneCard NAMESPACE InvSelvaneCard:: DESTINATION ${packageDir}
  FILE InvSelvaneCardTargets.cmake)
write_basic_package_version_file(InvSelvaneCardConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/InvSelvaneCardConfig.cmake
  ${PROJECT_BINARY_DIR}/InvSelvaneCardConfigVersion.cmake DESTINATION ${packageDir})

file(RELATIVE_PATH pcToIncludeDir
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/InvSelvaneCard.pc.in InvSelvaneCard.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/InvSelvaneCard.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
