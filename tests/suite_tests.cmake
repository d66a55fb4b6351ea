# Run after a test program is built (tests/CMakeLists.txt, tarvel_discover_tests BY_SUITE): lists
# the program's cases and writes a ctest file with one test per suite, named "<Suite>.*" and
# running that filter, so a suite of quick cases costs one start of the program instead of one
# per case. It also sets <TARGET>_cases to the tests' names, for the labels script after it.
#   cmake -DPROGRAM=<file> -DTARGET=<name> -DLABEL=<label> [-DPROPERTIES="<name> <value>..."]
#         -DWORKING_DIRECTORY=<folder> -DOUTPUT=<file> -P suite_tests.cmake
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}")
endif()

# A suite's line starts at the left ("Prefix/Suite." and maybe a "# TypeParam" comment); its
# cases follow, indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(name "${CMAKE_MATCH_1}.*")
    list(APPEND names "${name}")
    string(APPEND content
           "add_test([=[${name}]=] [==[${PROGRAM}]==] [==[--gtest_filter=${name}]==]"
           " --gtest_also_run_disabled_tests)\n"
           "set_tests_properties([=[${name}]=] PROPERTIES LABELS ${LABEL} ${PROPERTIES}"
           " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==])\n")
  endif()
endforeach()
string(APPEND content "set(${TARGET}_cases [==[${names}]==])\n")
file(WRITE "${OUTPUT}" "${content}")
