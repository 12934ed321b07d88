# Runs one fuzz target reproducibly: first every committed regression input
# in REGRESSIONS (if given) once, then RUNS inputs of a campaign with the
# fixed random seed SEED from the seeds in SEEDS and the regression inputs,
# with the dictionary DICT if given. New inputs go to WORK_DIR/corpus and
# anything found to WORK_DIR/artifacts; the run fails on the first crash,
# sanitizer report, round-trip mismatch, timeout or out-of-memory. The same
# build, seeds and options give the same run, so that a failure here is one
# that replays: libFuzzer does not reread its corpus directory on a timer
# (-reload=0), and address-space randomization, which changes the order of
# pointer-keyed hash tables and thereby the coverage, is switched off where
# setarch can. Random campaigns are scripts/fuzz.sh.
foreach(var FUZZER SEEDS WORK_DIR RUNS SEED)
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
set(limits -timeout=30 -rss_limit_mb=4096)
set(fixed_layout)
find_program(SETARCH setarch)
if(SETARCH)
  execute_process(COMMAND ${SETARCH} -R true RESULT_VARIABLE result
                  OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    set(fixed_layout ${SETARCH} -R)
  endif()
endif()
if(NOT fixed_layout)
  message(STATUS "setarch -R is not available: the run may differ a little "
                 "from one time to the next")
endif()

set(regression_dirs)
if(REGRESSIONS AND IS_DIRECTORY ${REGRESSIONS})
  file(GLOB regression_inputs LIST_DIRECTORIES false ${REGRESSIONS}/*)
  list(SORT regression_inputs)
  foreach(input IN LISTS regression_inputs)
    execute_process(
      COMMAND ${FUZZER} ${limits} ${input}
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      message("${output}")
      message(FATAL_ERROR "${FUZZER} fails on the regression input ${input} "
                          "(${result})")
    endif()
  endforeach()
  list(LENGTH regression_inputs count)
  message(STATUS "${count} regression inputs replayed")
  set(regression_dirs ${REGRESSIONS})
endif()

execute_process(
  COMMAND ${fixed_layout} ${FUZZER} -seed=${SEED} -runs=${RUNS} -reload=0
          ${limits} ${dict_option}
          -print_final_stats=1 -artifact_prefix=${WORK_DIR}/artifacts/
          ${WORK_DIR}/corpus ${SEEDS} ${regression_dirs}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}) with -seed=${SEED} "
                      "-runs=${RUNS}; inputs in ${WORK_DIR}/artifacts")
endif()
