# Fails when two build trees register a test of the same name. In the joint
# CTest run set_tests_properties applies to every test of that name, so the
# later tree silently rewrites the earlier one's working folder, fixtures and
# environment. Run with -DBUILD=<folder holding the joint CTestTestfile>.
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD} --show-only=json-v1
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest could not list the tests of ${BUILD}")
endif()

string(JSON count LENGTH "${listing}" tests)
set(seen)
set(twice)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${listing}" tests ${i} name)
    if(name IN_LIST seen)
      list(APPEND twice "${name}")
    else()
      list(APPEND seen "${name}")
    endif()
  endforeach()
endif()

if(twice)
  list(REMOVE_DUPLICATES twice)
  list(JOIN twice "\n  " shown)
  message(FATAL_ERROR "test names used in more than one build tree (give the Windows tree's its own, e.g. a win_ prefix):\n  ${shown}")
endif()
message(STATUS "${count} tests, every name once")
