# The link check's linker launcher: the link it is handed, made relocatable
# (-r). Link-time optimisation still reads every object and every archive
# member the program reaches as one program and compares their types there
# (-Wodr, -Wlto-type-mismatch), but writes the merged program out without
# compiling it to machine code, which took most of the check's time. A
# relocatable link takes no shared libraries, and needs none: the check is
# about the program's own definitions.
#   cmake -P cmake/odr_link.cmake -- <compiler> <arguments>...
set(command "")
set(past_dashes FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  set(arg "${CMAKE_ARGV${i}}")
  if(NOT past_dashes)
    if(arg STREQUAL "--")
      set(past_dashes TRUE)
    endif()
    continue()
  endif()
  if(arg MATCHES "^-l|\\.so(\\.[0-9.]+)?$|^-(no-)?pie$|^-rdynamic$|^-Wl,-z,")
    continue()
  endif()
  list(APPEND command "${arg}")
endforeach()
list(APPEND command -r -flinker-output=rel)
execute_process(COMMAND ${command} RESULT_VARIABLE linked)
if(NOT linked EQUAL 0)
  message(FATAL_ERROR "")
endif()
