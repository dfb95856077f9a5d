# Writes one batch of a test program's unity build: several test files
# compiled as one, each inside a namespace of its own, so that no name one
# file declares (a helper, a fixture, a table of cases, in its anonymous
# namespace or not) is seen by another: each file means what it means alone,
# and a file that leans on another's name fails to compile.
#
# A file's own includes go first, at the top level, so that the headers are
# read there (and, guarded, read once); the file's text then follows inside
# its namespace, where its includes find their headers read already.
#   cmake -DOUT=<batch.cpp> -DSOURCES=<file>|<file>|... -P cmake/unity_batch.cmake
string(REPLACE "|" ";" sources "${SOURCES}")
set(text "// Made by cmake/unity_batch.cmake: these test files compiled as one.\n")
set(index 0)
foreach(source IN LISTS sources)
  get_filename_component(dir ${source} DIRECTORY)
  string(APPEND text "\n")
  file(READ ${source} content)
  string(REGEX MATCHALL "(^|\n)#[ \t]*include[ \t]*(<[^>\n]*>|\"[^\"\n]*\")" includes "${content}")
  foreach(line IN LISTS includes)
    string(STRIP "${line}" line)
    # A quoted include is looked for beside the file first: so it is here.
    if(line MATCHES "^#[ \t]*include[ \t]*\"([^\"]+)\"")
      get_filename_component(header ${dir}/${CMAKE_MATCH_1} ABSOLUTE)
      if(EXISTS ${header})
        set(line "#include \"${header}\"")
      endif()
    endif()
    string(APPEND text "${line}\n")
  endforeach()
  string(APPEND text "namespace kob_unity_file_${index} {\n#include \"${source}\"\n}\n")
  math(EXPR index "${index} + 1")
endforeach()
# Written only when it changes, so that a test file edited leaves the batch
# alone: the compiler's own dependencies rebuild it.
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUT} "${text}")
