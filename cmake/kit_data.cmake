# Makes the game's data set with the data kit, unless the kit and its sources
# are byte for byte the ones that made the data set there: the kit links the
# game from an archive and so takes only the objects it reaches, and a change
# elsewhere in the game relinks it to the same bytes, which need not make the
# whole data set again.
#   cmake -DKOBKIT=<kobkit> -DSOURCES=<dir> -DOUT=<data dir> -P cmake/kit_data.cmake
file(SHA256 ${KOBKIT} key)
file(GLOB_RECURSE inputs LIST_DIRECTORIES false ${SOURCES}/*)
list(SORT inputs)
foreach(input IN LISTS inputs)
  file(SHA256 ${input} sum)
  file(RELATIVE_PATH name ${SOURCES} ${input})
  string(APPEND key "\n${name} ${sum}")
endforeach()
set(stamp ${OUT}/.kit-stamp)
if(EXISTS ${stamp} AND EXISTS ${OUT}/.kit-key)
  file(READ ${OUT}/.kit-key made_with)
  if(made_with STREQUAL key)
    # Left untouched, so that nothing made from the data is made again.
    return()
  endif()
endif()
file(REMOVE ${stamp} ${OUT}/.kit-key)
execute_process(COMMAND ${KOBKIT} --sources ${SOURCES} --out ${OUT} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "The data kit failed (${made})")
endif()
file(WRITE ${OUT}/.kit-key "${key}")
file(TOUCH ${stamp})
