# Run by ctest through TEST_INCLUDE_FILES (see VantrelTests.cmake): lists the
# cases of one GoogleTest executable and adds each as a test. The including
# script sets executable, launcher, prefix, filter, extra_args, environment
# and timeout.

# A test that fails with the reason, in place of cases that cannot be listed.
macro(add_failing_test why)
  add_test("${prefix}${why}" "${CMAKE_COMMAND}" -E false)
endmacro()

if(NOT EXISTS "${executable}")
  get_filename_component(missing "${executable}" NAME_WE)
  add_failing_test("${missing}_NOT_BUILT")
  return()
endif()

set(filter_arg "")
if(filter)
  set(filter_arg "--gtest_filter=${filter}")
endif()
execute_process(COMMAND ${launcher} "${executable}" --gtest_list_tests ${filter_arg}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120
                ENCODING UTF-8)
if(NOT status EQUAL 0)
  get_filename_component(unlisted "${executable}" NAME_WE)
  add_failing_test("${unlisted}_CANNOT_LIST_TESTS")
  return()
endif()

# A skipped case ends its output with GoogleTest's list of the skipped
# cases, the case alone, and ctest shows it as skipped, where it would
# count the run's status 0 as a pass. The list must end the output, since
# ctest takes this match over any exit status: a case that fails after
# printing such lines itself, or a run that fails after its cases, prints
# the failure after the list. The flags keep the output as the expression
# reads it, whatever GTEST_COLOR or GTEST_BRIEF the environment sets
# (ctest reads the Windows build's CR LF as a line feed).
set(skipped "\\[  SKIPPED \\] 1 test, listed below:\n\\[  SKIPPED \\] [^\n]+\n$")

# The listing: "Suite." lines, each followed by its "  Case" lines; a
# parameterised case carries "  # GetParam() = ..." after its name. List
# separators in the text are escaped before it is split into lines.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\r" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*\\.)( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(suite AND line MATCHES "^  ([^ ]+)")
    set(case "${suite}${CMAKE_MATCH_1}")
    add_test("${prefix}${case}" ${launcher} "${executable}" "--gtest_filter=${case}"
             --gtest_color=no --gtest_brief=0 ${extra_args})
    set_tests_properties("${prefix}${case}" PROPERTIES TIMEOUT "${timeout}"
                                                       SKIP_REGULAR_EXPRESSION "${skipped}")
    if(environment)
      set_tests_properties("${prefix}${case}" PROPERTIES ENVIRONMENT "${environment}")
    endif()
  endif()
endforeach()
