# Runs FUZZER for SECONDS on a scratch copy of SEEDS (the fuzzer adds to its
# corpus, and the seeds stay as generated); fails on any crash, leak or
# timeout, with the crashing input kept under WORK/artifacts.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")
file(GLOB seed_files "${SEEDS}/*")
if(NOT seed_files)
  message(FATAL_ERROR "no seeds in ${SEEDS}")
endif()
file(COPY ${seed_files} DESTINATION "${WORK}/corpus")

execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -rss_limit_mb=2048 -timeout=20 -print_final_stats=1
          "-artifact_prefix=${WORK}/artifacts/" "${WORK}/corpus"
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE log)
string(REGEX MATCH "Done [0-9]+ runs in [0-9]+ second\\(s\\)" done "${log}")
string(REGEX MATCH "stat::number_of_executed_units: [0-9]+" units "${log}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzzer exited with ${rc}\n${log}")
endif()
message(STATUS "${done}; ${units}")
