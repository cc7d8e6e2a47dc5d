# How the project's tests reach CTest: every case of a GoogleTest executable
# becomes a CTest test of its own (Suite.Case, so that ctest -R picks single
# cases), listed by running the executable with --gtest_list_tests each time
# ctest starts. Cases that come from files (the recorded dialogues) thus need
# no rebuild and no re-configure. Only public CMake behaviour is used: a
# script in the directory's TEST_INCLUDE_FILES, run by ctest, that calls
# add_test and set_tests_properties.

set(VANTREL_LIST_TESTS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/list_gtest_cases.cmake")

# vantrel_add_gtest(TARGET [PREFIX prefix] [FILTER gtest_filter]
#                   [ARGS arg...] [ENVIRONMENT var=value...] [TIMEOUT seconds])
# Registers the cases of TARGET, started through CMAKE_CROSSCOMPILING_EMULATOR
# where there is one. PREFIX goes before every name (windows.), FILTER
# chooses the cases (-Suite.*), ARGS follow the GoogleTest flags on every
# run. TIMEOUT (default 600) is a safety net only: a hung run fails instead
# of blocking CI.
function(vantrel_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;FILTER;TIMEOUT" "ARGS;ENVIRONMENT")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 600)
  endif()
  string(MAKE_C_IDENTIFIER "${arg_PREFIX}${target}" name)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_cases.cmake")
  file(GENERATE OUTPUT "${script}" CONTENT "\
set(executable [==[$<TARGET_FILE:${target}>]==])
set(launcher [==[${CMAKE_CROSSCOMPILING_EMULATOR}]==])
set(prefix [==[${arg_PREFIX}]==])
set(filter [==[${arg_FILTER}]==])
set(extra_args [==[${arg_ARGS}]==])
set(environment [==[${arg_ENVIRONMENT}]==])
set(timeout [==[${arg_TIMEOUT}]==])
include([==[${VANTREL_LIST_TESTS_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# vantrel_leave_out(TOOL TESTS [REQUIRED])
# Says at configure time which tests a missing tool leaves out, since ctest
# shows no reason for tests that are not there; with REQUIRED (make test, CI)
# a missing tool stops the configure instead.
function(vantrel_leave_out tool tests required)
  if(required)
    message(FATAL_ERROR "${tool} not found, and every test is required: it is needed for ${tests}")
  endif()
  message(STATUS "${tool} not found: leaving out ${tests}")
endfunction()
