# Runs zpf (through RUNNER, if any) with ARGS and fails unless it exits with
# exactly EXPECT; optionally its output must match OUTPUT and the file ABSENT
# must not exist. RUNNER and ARGS are "|"-separated lists.
string(REPLACE "|" ";" runner "${RUNNER}")
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${runner} ${ZPF} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "zpf ${args} -> ${rc}\n${out}${err}")
if(NOT rc STREQUAL EXPECT)
  message(FATAL_ERROR "exit code ${rc}, expected ${EXPECT}")
endif()
if(DEFINED OUTPUT AND NOT "${out}${err}" MATCHES "${OUTPUT}")
  message(FATAL_ERROR "output does not match: ${OUTPUT}")
endif()
if(DEFINED ABSENT AND EXISTS "${ABSENT}")
  message(FATAL_ERROR "${ABSENT} exists but must not")
endif()
