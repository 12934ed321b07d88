# Runs one fuzz target for SECONDS seconds from the seeds in SEEDS, with the
# dictionary DICT if given. New inputs go to WORK_DIR/corpus and anything
# found to WORK_DIR/artifacts; the run fails on the first crash, sanitizer
# report, round-trip mismatch, timeout or out-of-memory.
foreach(var FUZZER SEEDS WORK_DIR SECONDS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunSmoke.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/corpus ${WORK_DIR}/artifacts)
set(dict_option)
if(DICT)
  set(dict_option -dict=${DICT})
endif()

execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=30 -rss_limit_mb=4096
          ${dict_option} -print_final_stats=1
          -artifact_prefix=${WORK_DIR}/artifacts/
          ${WORK_DIR}/corpus ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); inputs in "
                      "${WORK_DIR}/artifacts")
endif()
