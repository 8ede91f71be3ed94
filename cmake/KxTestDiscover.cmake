# Script mode (cmake -P): lists the cases of one GoogleTest executable and
# writes the ctest registrations for them.
#
#   -D EXE=<test program> -D OUT=<file to write> -D LABEL=<label>
#   -D ISOLATED=<suite,suite...>  suites whose cases run one process each
#   -D SLOW=<suite,suite...>      suites started first (a high COST)
#   -D PER_CASE=ON|OFF            every case in a process of its own
#
# A suite runs as one ctest test, named "<Suite>.*" (one process, the test
# main gives each case a private home); a case of an isolated suite runs as
# "<Suite>.<Case>".  Disabled cases are left out, as GoogleTest does.

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${rc}):\n${listing}\n${errors}")
endif()

string(REPLACE "," ";" ISOLATED "${ISOLATED}")
string(REPLACE "," ";" SLOW "${SLOW}")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(script "# Generated from ${EXE} --gtest_list_tests. Do not edit.\n")
set(suite "")
set(suite_cases "")

macro(_kx_flush_suite)
  if(suite AND suite_cases)
    # ctest starts the costliest tests first when it has no timings of its own.
    if(suite IN_LIST SLOW)
      set(cost " COST 1000")
    else()
      set(cost "")
    endif()
    if(PER_CASE OR suite IN_LIST ISOLATED)
      foreach(c IN LISTS suite_cases)
        string(APPEND script
          "add_test([=[${suite}.${c}]=] [==[${EXE}]==] [=[--gtest_filter=${suite}.${c}]=])\n"
          "set_tests_properties([=[${suite}.${c}]=] PROPERTIES LABELS [=[${LABEL}]=]${cost}"
          " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
      endforeach()
    else()
      # No skip expression here: one skipped case must not hide the others.
      string(APPEND script
        "add_test([=[${suite}.*]=] [==[${EXE}]==] [=[--gtest_filter=${suite}.*]=])\n"
        "set_tests_properties([=[${suite}.*]=] PROPERTIES LABELS [=[${LABEL}]=]${cost})\n")
    endif()
  endif()
  set(suite_cases "")
endmacro()

foreach(line IN LISTS lines)
  # Comments name type or value parameters: "  Case/0  # GetParam() = 3".
  string(REGEX REPLACE "[ ]+#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    _kx_flush_suite()
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)$")
    set(c "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "(^|/)DISABLED_" AND NOT c MATCHES "^DISABLED_")
      list(APPEND suite_cases "${c}")
    endif()
  endif()
endforeach()
_kx_flush_suite()

file(WRITE "${OUT}" "${script}")
