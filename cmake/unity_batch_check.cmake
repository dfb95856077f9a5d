# The check of the test programs' batches (cmake/unity_batch.cmake), on the
# files of tests/tools/unity_clash: two files whose helpers share a name but
# not their arguments each call their own in one batch, as each would alone,
# and a file that calls a helper only another declares does not compile.
#   cmake -DCOMPILER=<c++> -DSOURCE=<tests/tools/unity_clash> -DBINARY=<dir> -P cmake/unity_batch_check.cmake
file(REMOVE_RECURSE ${BINARY})
file(MAKE_DIRECTORY ${BINARY})
function(batch out)
  list(JOIN ARGN "|" joined)
  execute_process(COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DSOURCES=${joined}
                          -P ${CMAKE_CURRENT_LIST_DIR}/unity_batch.cmake RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "No batch was made of ${ARGN}")
  endif()
endfunction()

batch(${BINARY}/same_name.cpp ${SOURCE}/a_test.cpp ${SOURCE}/b_test.cpp)
execute_process(COMMAND ${COMPILER} -std=c++20 -Wall -Wextra -o ${BINARY}/same_name ${BINARY}/same_name.cpp
                        ${SOURCE}/main.cpp
                RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "Two files whose helpers share a name do not compile as one batch:\n${log}")
endif()
execute_process(COMMAND ${BINARY}/same_name OUTPUT_VARIABLE said RESULT_VARIABLE ran)
if(NOT ran EQUAL 0 OR NOT said STREQUAL "a calls a_test.cpp's helper\nb calls b_test.cpp's helper\n")
  message(FATAL_ERROR "In one batch a file called another's helper:\n${said}")
endif()

batch(${BINARY}/borrowed.cpp ${SOURCE}/a_test.cpp ${SOURCE}/c_test.cpp)
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${BINARY}/borrowed.cpp
                RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(built EQUAL 0)
  message(FATAL_ERROR "A file compiled in a batch with a helper only another file declares")
endif()
if(NOT log MATCHES "c_test.cpp:[0-9]+:[0-9]+: error: [^\n]*helper[^\n]* was not declared")
  message(FATAL_ERROR "The batch failed, but not on the borrowed helper:\n${log}")
endif()
