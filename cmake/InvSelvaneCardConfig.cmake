include(${CMAKE_CURRENT_LIST_DIR}/InvSelvaneCardTargets.cmake)
