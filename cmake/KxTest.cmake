# kx_test(<name> SOURCES <files>... LIBS <targets>... [ENV <VAR=value>...] [DEPENDS <targets>...]
#         [PEERS <peers>...] [ISOLATED <suite>...] [SLOW <suite>...])
#
# One GoogleTest executable.  ctest runs each suite of it as one process
# (the test main gives every case a private home and puts the environment
# back after it, see platform/testmain); the cases of an ISOLATED suite, one
# that keeps state in the process (a loaded unit, a started server), run one
# process each.  -DKX_TEST_PER_CASE=ON runs every case in a process of its
# own.  SLOW suites (cases of tens of seconds) are started first, so that
# they do not make the end of a parallel run wait.  Cases are listed when
# ctest starts, so nothing runs at build time.
#
# The test main sets a fixed time zone (UTC) and headless Qt; ENV adds
# variables, set by the test main before anything else runs, so a test
# binary behaves the same run by hand.  PEERS (stand-in peers declared with
# kx_peer() in testsupport/) bring their programs, variables and test
# handles.  Test sources compile in unity batches (cmake/KxUnity.cmake).
#
# kx_test_env(<name> <VAR=value>...)
#
# Adds variables to the environment of a test program declared before, e.g.
# one made by kx_package(): where its tests find their data (folders of the
# source tree or the build).  Values may hold generator expressions.  Tests
# read such places from the environment, never from compiled-in paths.
#
# kx_test_corpus(<name> <suite or Suite.Case>...)
#
# Names the suites (or single cases) of a test program declared before that
# run over real corpora (Debian's fpc-source, the Python documentation,
# sgml-data, schema folders ...) or compare with a peer over them: their
# ctest tests carry the label "corpus" besides the program's.  CI runs them
# in the release build only (scripts/test.sh, docs/testing.md): they cost a
# fraction of their time there, and every unit, bad-input, journey and
# fuzz-replay case still runs under the sanitizers.  A case named alone runs
# as a ctest test of its own ("Suite.Case"); its suite runs without it.
option(KX_TEST_PER_CASE "Run every test case in a process of its own" OFF)

# Test code (test executables, their main, stand-in peers) is compiled to be
# run by tests, not shipped: in optimised builds it is optimised lightly and
# carries little debug information, which makes it much cheaper to compile.
# The sanitizer preset compiles it unoptimised (-O0 halves the cost of the
# instrumented test sources, the largest part of that build; the code under
# test keeps the preset's -O1).
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(_kx_test_opt "-O1;-g1")
else()
  set(_kx_test_opt "")
endif()
set(KX_TEST_OPT "${_kx_test_opt}" CACHE STRING "Compile options of test code (empty: the build type's)")

function(kx_test_code target)
  if(KX_TEST_OPT)
    target_compile_options(${target} PRIVATE ${KX_TEST_OPT})
  endif()
endfunction()

function(kx_test_env name)
  foreach(e IN LISTS ARGN)
    if(e MATCHES "\n" OR NOT e MATCHES "^[A-Za-z_][A-Za-z0-9_]*=")
      message(FATAL_ERROR "kx_test_env(${name}): not one VAR=value line: ${e}")
    endif()
  endforeach()
  set_property(TARGET ${name} APPEND PROPERTY KX_TEST_ENV ${ARGN})
endfunction()

function(kx_test_corpus name)
  foreach(e IN LISTS ARGN)
    if(NOT e MATCHES "^[A-Za-z_][A-Za-z0-9_/]*(\\.[A-Za-z_][A-Za-z0-9_/]*)?$")
      message(FATAL_ERROR "kx_test_corpus(${name}): not a suite or Suite.Case: ${e}")
    endif()
  endforeach()
  set_property(TARGET ${name} APPEND PROPERTY KX_TEST_CORPUS ${ARGN})
endfunction()

function(kx_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV;DEPENDS;PEERS;ISOLATED;SLOW" ${ARGN})
  foreach(p IN LISTS T_PEERS)
    if(NOT TARGET kxpeer_${p})
      message(FATAL_ERROR "kx_test(${name}): PEERS names '${p}', which no kx_peer() in testsupport/ declares")
    endif()
    get_target_property(pe kxpeer_${p} KX_PEER_ENV)
    get_target_property(pp kxpeer_${p} KX_PEER_PROGRAMS)
    list(APPEND T_ENV ${pe})
    list(APPEND T_DEPENDS ${pp})
    list(APPEND T_LIBS kxpeer_${p})
  endforeach()
  add_executable(${name} ${T_SOURCES})
  add_dependencies(kx_tests ${name})
  # The environment is data beside the program (<program>.env, read by the
  # test main), not compiled in: its absolute paths differ between clones,
  # and a compiled copy would miss the compiler cache in every fresh one.
  # It is written at generation time from the target's KX_TEST_ENV, so that
  # kx_test_env() can add to it later.
  kx_test_env(${name} "KX_BUILD_DIR=${CMAKE_BINARY_DIR}" ${T_ENV})
  file(GENERATE OUTPUT "$<TARGET_FILE:${name}>.env"
    CONTENT "$<JOIN:$<GENEX_EVAL:$<TARGET_PROPERTY:${name},KX_TEST_ENV>>,\n>\n")
  kx_test_code(${name})
  kx_unity(${name})
  # Qt6::Test is left out on purpose: it defines a per-directory macro that
  # would make the shared precompiled header unusable.
  target_link_libraries(${name} PRIVATE ${T_LIBS} kxtestmain GTest::gtest)
  if(KX_PCH)
    target_precompile_headers(${name} REUSE_FROM kxtestmain)
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()

  # Registration: when ctest starts, the cases are listed again if the
  # program is newer than the last listing.  The corpus suites are read at
  # generation time (kx_test_corpus() may come after this call).
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  list(JOIN T_ISOLATED "," isolated)
  list(JOIN T_SLOW "," slow)
  if(KX_TEST_PER_CASE)
    set(per_case ON)
  else()
    set(per_case OFF)
  endif()
  # The listing's name carries its settings, so changed settings list again.
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(exe [==[$<TARGET_FILE:${name}>]==])
set(corpus [==[$<JOIN:$<TARGET_PROPERTY:${name},KX_TEST_CORPUS>,$<COMMA>>]==])
set(settings [==[${isolated};${slow};${per_case};]==])
string(MD5 settings \"\${settings}\${corpus}\")
string(SUBSTRING \"\${settings}\" 0 8 settings)
set(list_file \"${CMAKE_CURRENT_BINARY_DIR}/${name}_tests_\${settings}.cmake\")
if(EXISTS \"\${exe}\")
  if(NOT EXISTS \"\${list_file}\" OR \"\${exe}\" IS_NEWER_THAN \"\${list_file}\")
    execute_process(COMMAND [==[${CMAKE_COMMAND}]==] -D \"EXE=\${exe}\" -D \"OUT=\${list_file}\"
      -D [==[LABEL=${name}]==] -D [==[ISOLATED=${isolated}]==] -D [==[SLOW=${slow}]==] -D \"CORPUS=\${corpus}\"
      -D PER_CASE=${per_case} -P [==[${PROJECT_SOURCE_DIR}/cmake/KxTestDiscover.cmake]==] RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      add_test([==[${name}_LISTING_FAILED]==] [==[${name}_LISTING_FAILED]==])
      return()
    endif()
  endif()
  include(\"\${list_file}\")
else()
  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
