# Builds every libFuzzer harness with clang in the fuzz preset's own tree
# (build/fuzz), for the short fuzzing runs of the suite.
#   cmake -DSOURCE=<repository> [-DJOBS=<n>] -P cmake/fuzz_build.cmake
set(BINARY ${SOURCE}/build/fuzz)
if(NOT EXISTS ${BINARY}/build.ninja)
  execute_process(COMMAND ${CMAKE_COMMAND} --preset fuzz WORKING_DIRECTORY ${SOURCE}
                  RESULT_VARIABLE configured OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "The fuzz preset could not be configured (tools/install-deps.sh installs clang):\n${log}")
  endif()
endif()
# JOBS jobs (four by default), but never more than the processors this
# process may run on: the suite runs other tests beside it.
if(NOT JOBS)
  set(JOBS 4)
endif()
execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE)
set(jobs ${JOBS})
if(cores MATCHES "^[0-9]+$" AND cores LESS jobs)
  set(jobs ${cores})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target fuzz_harnesses -j ${jobs}
                RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT built EQUAL 0)
  string(REGEX MATCHALL "[^\n]*(error|warning)[^\n]*" faults "${log}")
  list(JOIN faults "\n" faults)
  message(FATAL_ERROR "The fuzz harnesses do not build:\n${faults}")
endif()
