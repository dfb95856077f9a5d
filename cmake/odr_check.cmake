# The link-time One Definition Rule check: each program's objects linked
# again as one program with link-time optimisation, where GCC compares every
# type and inline function the program defines more than once (-Wodr, as an
# error) and every declaration of a variable or function with its definition
# (-Wlto-type-mismatch). The objects are the build's own: they carry GCC's
# intermediate code beside their machine code (fat LTO objects,
# tests/CMakeLists.txt). The link is relocatable and writes the merged
# intermediate code out without compiling it to machine code: the comparison
# is made, little else. A relocatable link takes no shared libraries, and
# needs none: the check is about the program's own definitions.
#   cmake -DCOMPILER=<g++> -DPROGRAMS=<objects.rsp>|... -DBINARY=<dir>
#         [-DEXPECT=<regex>] -P cmake/odr_check.cmake
# A response file lists a program's objects and archives, one a line. With
# EXPECT the links must fail, with a message that matches it (the check of
# the check: tests/tools/odr_clash).
set(flags -flto=auto -Wodr -Werror=odr -Wlto-type-mismatch -Werror=lto-type-mismatch)
string(REPLACE "|" ";" programs "${PROGRAMS}")
file(MAKE_DIRECTORY ${BINARY})
set(failed FALSE)
set(log "")
foreach(program IN LISTS programs)
  get_filename_component(name ${program} NAME_WE)
  execute_process(COMMAND ${COMPILER} ${flags} -r -flinker-output=rel -o ${BINARY}/${name}.o @${program}
                  RESULT_VARIABLE linked OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(APPEND log "${out}")
  if(NOT linked EQUAL 0)
    set(failed TRUE)
  endif()
endforeach()
string(REGEX MATCHALL "[^\n]*(error|note|warning)[^\n]*" faults "${log}")
list(JOIN faults "\n" faults)
if(DEFINED EXPECT)
  if(NOT failed)
    message(FATAL_ERROR "A program that breaks the One Definition Rule linked without a word")
  endif()
  if(NOT log MATCHES "${EXPECT}")
    message(FATAL_ERROR "The link failed, but not on the clash:\n${log}")
  endif()
elseif(failed)
  message(FATAL_ERROR "The game does not link as one program:\n${faults}")
endif()
