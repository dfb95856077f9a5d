# Profile-guided optimisation of the release build (KOB_PGO, GCC only).
#
# The release tree configures an instrumented copy of the project in its
# pgo-train/ folder, builds matchrun and the data set there, plays a few
# varied matches with it (cmake/pgo_train.cmake), and then compiles every
# object of its own with the counts those matches left in pgo-train/profile.
# The profile is made on the machine that builds the game, by its own
# compiler, and never leaves the build tree. Objects are found in the
# profile by their paths below each tree's top (-fprofile-prefix-path), so
# the two trees must build the same targets from the same sources.
#
# A profile only moves code: which branch falls through, what is inlined,
# unrolled or kept apart as cold. Nothing here may change a result: no
# flag that reorders or contracts floating point.

# In the instrumented copy, KOB_PGO_PROFILE_OUT names where the counts go.
if(KOB_PGO_PROFILE_OUT)
  # One thread plays the training matches: plain counter updates suffice.
  set(KOB_PGO_FLAGS -fprofile-generate=${KOB_PGO_PROFILE_OUT} -fprofile-prefix-path=${CMAKE_BINARY_DIR}
                    -fprofile-update=single)
  add_compile_options(${KOB_PGO_FLAGS})
  add_link_options(${KOB_PGO_FLAGS})
  return()
endif()
if(NOT KOB_PGO)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "KOB_PGO needs GCC (the compiler here is ${CMAKE_CXX_COMPILER_ID})")
endif()

include(ExternalProject)
set(KOB_PGO_TRAIN_DIR ${CMAKE_BINARY_DIR}/pgo-train)
set(KOB_PGO_PROFILE ${KOB_PGO_TRAIN_DIR}/profile)
string(TOUPPER "${CMAKE_BUILD_TYPE}" _kob_config)
# The same compiler and optimisation flags as this tree, so that the
# instrumented code has the shape this tree's code will have when it reads
# the counts. Link-time optimisation is left out there: it comes after the
# counts are read and only lengthens the training build.
ExternalProject_Add(kob_pgo_training
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${KOB_PGO_TRAIN_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
             -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
             -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
             -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
             -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
             "-DCMAKE_C_FLAGS_${_kob_config}=${CMAKE_C_FLAGS_${_kob_config}}"
             "-DCMAKE_CXX_FLAGS_${_kob_config}=${CMAKE_CXX_FLAGS_${_kob_config}}"
             "-DCMAKE_C_FLAGS=${CMAKE_C_FLAGS}"
             "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
             -DKOB_PGO_PROFILE_OUT=${KOB_PGO_PROFILE}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${KOB_PGO_TRAIN_DIR} --target kob_pgo_profile
  INSTALL_COMMAND ""
  # Always asks the training tree: it rebuilds and trains again only when a
  # source changed. Here only the changed sources compile again; the other
  # objects keep the code of the older counts, which play the same match.
  BUILD_ALWAYS ON
  USES_TERMINAL_CONFIGURE ON
  USES_TERMINAL_BUILD ON)

# Code the training never reaches (the window game's display, the data kit,
# the benchmarks' own files) has no counts: it is optimised as without a
# profile, and says nothing about it.
set(KOB_PGO_FLAGS -fprofile-use=${KOB_PGO_PROFILE} -fprofile-prefix-path=${CMAKE_BINARY_DIR}
                  -fprofile-partial-training -Wno-missing-profile)
add_compile_options(${KOB_PGO_FLAGS})
add_link_options(${KOB_PGO_FLAGS})

# kob_pgo_wait_for_training(): every target that compiles waits for the
# profile, so that no object is built before its counts exist.
function(kob_pgo_wait_for_training dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "UTILITY" AND NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(${target} kob_pgo_training)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    kob_pgo_wait_for_training(${subdir})
  endforeach()
endfunction()
