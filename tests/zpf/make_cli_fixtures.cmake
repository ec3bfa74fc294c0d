# Files for the zpf program tests, made fresh on every run in DIR. zpf gets
# only names relative to DIR, which mean the same natively and under Wine.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
file(COPY_FILE "${SAMPLE}" "${DIR}/rich.json")
string(REPLACE "|" ";" runner "${RUNNER}")

function(run_zpf)
  execute_process(COMMAND ${runner} ${ZPF} ${ARGN} WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zpf ${ARGN}: exit ${rc}: ${err}")
  endif()
endfunction()

run_zpf(new default.zpf)
run_zpf(build rich.json rich.zpf)

# Text files: only their size and first bytes matter to these tests.
string(REPEAT "x" 16447 text)
file(WRITE "${DIR}/short.zpf" "${text}")
file(WRITE "${DIR}/bad-magic.zpf" "${text}x")
file(WRITE "${DIR}/bad.json" "{\"assignments\": [{\"index\": 1, \"type\": 9}]}")
