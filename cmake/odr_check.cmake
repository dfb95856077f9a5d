# The link-time One Definition Rule check: the game and the data kit built
# with link-time optimisation, where GCC compares every type and inline
# function the program defines more than once (-Wodr, as an error). The links
# are relocatable (cmake/odr_link.cmake): the comparison is made, the
# machine code is not.
#   cmake -DSOURCE=<repository> -DBINARY=<build dir> [-DTARGETS=<targets>]
#         [-DEXPECT=<regex>] -P cmake/odr_check.cmake
# With EXPECT the link must fail, with a message that matches it (the check
# of the check: tests/tools/odr_clash).
if(NOT TARGETS)
  set(TARGETS kob99 kobkit)
endif()
set(flags "-O0 -flto=auto -Wodr -Werror=odr -Wlto-type-mismatch -Werror=lto-type-mismatch")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G Ninja -DCMAKE_BUILD_TYPE=None
          -DCMAKE_CXX_FLAGS=${flags} -DCMAKE_EXE_LINKER_FLAGS=${flags}
          "-DCMAKE_CXX_LINKER_LAUNCHER=${CMAKE_COMMAND};-P;${CMAKE_CURRENT_LIST_DIR}/odr_link.cmake;--"
  RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "The ODR build could not be configured")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target ${TARGETS} RESULT_VARIABLE built
                OUTPUT_VARIABLE log ERROR_VARIABLE log)
string(REGEX MATCHALL "[^\n]*(error|note|warning)[^\n]*" faults "${log}")
list(JOIN faults "\n" faults)
if(DEFINED EXPECT)
  if(built EQUAL 0)
    message(FATAL_ERROR "A program that breaks the One Definition Rule linked without a word")
  endif()
  if(NOT log MATCHES "${EXPECT}")
    message(FATAL_ERROR "The link failed, but not on the clash:\n${log}")
  endif()
elseif(NOT built EQUAL 0)
  message(FATAL_ERROR "The game does not link as one program:\n${faults}")
endif()
