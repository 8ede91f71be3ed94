# Script mode (cmake -P): lists the cases of one GoogleTest executable and
# writes the ctest registrations for them.
#
#   -D EXE=<test program> -D OUT=<file to write> -D LABEL=<label>
#   -D ISOLATED=<suite,suite...>  suites whose cases run one process each
#   -D SLOW=<suite,suite...>      suites started first (a high COST)
#   -D PER_CASE=ON|OFF            every case in a process of its own
#   -D CORPUS=<entry,entry...>    suites ("Suite") and cases ("Suite.Case")
#                                 over real corpora: labelled "corpus"
#
# A suite runs as one ctest test, named "<Suite>.*" (one process, the test
# main gives each case a private home); a case of an isolated suite runs as
# "<Suite>.<Case>", and so does a case named alone in CORPUS (its suite's
# test leaves it out).  Disabled cases are left out, as GoogleTest does.

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${rc}):\n${listing}\n${errors}")
endif()

string(REPLACE "," ";" ISOLATED "${ISOLATED}")
string(REPLACE "," ";" SLOW "${SLOW}")
string(REPLACE "," ";" CORPUS "${CORPUS}")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(script "# Generated from ${EXE} --gtest_list_tests. Do not edit.\n")
set(suite "")
set(suite_cases "")
set(corpus_met "")

macro(_kx_flush_suite)
  if(suite AND suite_cases)
    # ctest starts the costliest tests first when it has no timings of its own.
    if(suite IN_LIST SLOW)
      set(cost " COST 1000")
    else()
      set(cost "")
    endif()
    if(suite IN_LIST CORPUS)
      list(APPEND corpus_met "${suite}")
      set(suite_labels "${LABEL};corpus")
    else()
      set(suite_labels "${LABEL}")
    endif()
    # Cases named alone in CORPUS run apart from their suite.
    set(apart "")
    set(rest "")
    foreach(c IN LISTS suite_cases)
      if("${suite}.${c}" IN_LIST CORPUS)
        list(APPEND corpus_met "${suite}.${c}")
        list(APPEND apart "${c}")
      else()
        list(APPEND rest "${c}")
      endif()
    endforeach()
    foreach(c IN LISTS apart)
      string(APPEND script
        "add_test([=[${suite}.${c}]=] [==[${EXE}]==] [=[--gtest_filter=${suite}.${c}]=])\n"
        "set_tests_properties([=[${suite}.${c}]=] PROPERTIES LABELS [=[${LABEL};corpus]=]${cost}"
        " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
    endforeach()
    if(PER_CASE OR suite IN_LIST ISOLATED)
      foreach(c IN LISTS rest)
        string(APPEND script
          "add_test([=[${suite}.${c}]=] [==[${EXE}]==] [=[--gtest_filter=${suite}.${c}]=])\n"
          "set_tests_properties([=[${suite}.${c}]=] PROPERTIES LABELS [=[${suite_labels}]=]${cost}"
          " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
      endforeach()
    elseif(rest)
      # No skip expression here: one skipped case must not hide the others.
      set(filter "${suite}.*")
      if(apart)
        list(TRANSFORM apart PREPEND "${suite}." OUTPUT_VARIABLE out)
        list(JOIN out ":" out)
        string(APPEND filter "-${out}")
      endif()
      string(APPEND script
        "add_test([=[${suite}.*]=] [==[${EXE}]==] [=[--gtest_filter=${filter}]=])\n"
        "set_tests_properties([=[${suite}.*]=] PROPERTIES LABELS [=[${suite_labels}]=]${cost})\n")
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

# A corpus entry that names nothing is a slip that would run its tests in
# the wrong build, unnoticed.
foreach(e IN LISTS CORPUS)
  if(NOT e IN_LIST corpus_met)
    message(FATAL_ERROR "${EXE} has no suite or case ${e} (named in kx_test_corpus)")
  endif()
endforeach()

file(WRITE "${OUT}" "${script}")
