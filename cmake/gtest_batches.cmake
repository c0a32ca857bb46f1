# Writes the CTest file of a GoogleTest executable: one CTest test for each
# suite, except the suites named by ALONE (a regular expression), whose tests
# run one to a process. Starting the sanitizer test binary costs about as much
# as a few hundred of the small tests it holds, so hundreds of processes of
# one small test each spend most of their time starting; the tests that serve
# themselves a stand-in server or wait on the clock keep a process each, so
# they run side by side and each has its own time limit.
#
#   cmake -DTEST_EXECUTABLE=… -DCTEST_FILE=… -DWORKING_DIR=… -DTIMEOUT=… -DALONE=… -P gtest_batches.cmake
cmake_minimum_required(VERSION 3.25)

set(listing_file "${CTEST_FILE}.json")
file(REMOVE "${listing_file}")
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests "--gtest_output=json:${listing_file}"
  WORKING_DIRECTORY "${WORKING_DIR}"
  TIMEOUT 120
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${listing_file}")
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${rc}):\n${out}${err}")
endif()
file(READ "${listing_file}" listing)

# A suite run as one may take as long as four of its tests.
math(EXPR suite_timeout "${TIMEOUT} * 4")
set(script "")
macro(add_one name limit)
  string(APPEND script
    "add_test([=[${name}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${name}]=])\n"
    "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKING_DIR}]=] TIMEOUT ${limit})\n")
endmacro()

string(JSON suites LENGTH "${listing}" testsuites)
if(suites EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests")
endif()
math(EXPR last_suite "${suites} - 1")
foreach(i RANGE ${last_suite})
  string(JSON suite GET "${listing}" testsuites ${i} name)
  if(NOT suite MATCHES "${ALONE}")
    add_one("${suite}.*" ${suite_timeout})
    continue()
  endif()
  string(JSON tests LENGTH "${listing}" testsuites ${i} testsuite)
  math(EXPR last_test "${tests} - 1")
  foreach(j RANGE ${last_test})
    string(JSON test GET "${listing}" testsuites ${i} testsuite ${j} name)
    add_one("${suite}.${test}" ${TIMEOUT})
  endforeach()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
