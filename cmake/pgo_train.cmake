# Plays the training matches of the profile-guided build (cmake/pgo.cmake)
# with the instrumented matchrun, from a fresh profile.
#   cmake -DMATCHRUN=<program> -DDATA=<data dir> -DPROFILE=<profile dir> -DSTAMP=<file>
#         -P cmake/pgo_train.cmake
# Counts left by an older build, or by the data kit making the data set,
# would be mixed into this one's, so the folder starts empty.
file(REMOVE_RECURSE ${PROFILE})
set(ENV{KOB99_DATA_DIR} ${DATA})
# Varied settings at 2-minute quarters, a person's pad on the home team, and
# one long quarter: about 150,000 ticks.
set(runs "--soak 8 --vary 7 2" "--vary --person 300 21 2" "--vary 3 20")
foreach(run IN LISTS runs)
  separate_arguments(args UNIX_COMMAND "${run}")
  message(STATUS "Training the profile: matchrun ${run}")
  execute_process(COMMAND ${MATCHRUN} --no-hashes ${args} RESULT_VARIABLE result OUTPUT_QUIET)
  # 1 is a match that missed full time or a gate: still a fair sample of play.
  if(NOT result EQUAL 0 AND NOT result EQUAL 1)
    message(FATAL_ERROR "The training match (matchrun ${run}) failed: ${result}")
  endif()
endforeach()
file(GLOB counts ${PROFILE}/*.gcda)
if(NOT counts)
  message(FATAL_ERROR "The training matches left no profile in ${PROFILE}")
endif()
file(TOUCH ${STAMP})
