# Runs one fuzz target for ctest: without SECONDS, each input of CORPUS once; with SECONDS, that
# long from a fresh copy of CORPUS in WORK, so that new inputs never land in the source tree.
# Crashing inputs go to ARTIFACTS.
cmake_minimum_required(VERSION 3.22)

foreach(required FUZZER CORPUS ARTIFACTS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "run_fuzzer.cmake needs -D${required}=...")
  endif()
endforeach()

file(MAKE_DIRECTORY ${ARTIFACTS})
set(options -artifact_prefix=${ARTIFACTS}/ -print_final_stats=1)

if(DEFINED SECONDS)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
  file(GLOB inputs ${CORPUS}/*)
  if(inputs)
    file(COPY ${inputs} DESTINATION ${WORK})
  endif()
  set(command ${FUZZER} ${options} -max_total_time=${SECONDS} -timeout=10 ${WORK})
else()
  # Run once over the folder: libFuzzer only reads a seed folder, it adds to it while fuzzing.
  set(command ${FUZZER} ${options} -runs=0 ${CORPUS})
endif()

execute_process(COMMAND ${command} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); crashing inputs are in ${ARTIFACTS}")
endif()
