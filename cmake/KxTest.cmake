# kx_test(<name> SOURCES <files>... LIBS <targets>... [ENV <VAR=value>...] [DEPENDS <targets>...])
#
# One GoogleTest executable whose cases ctest runs one by one.  The test main
# gives each process a private home (settings store, user folders), a fixed
# time zone (UTC) and headless Qt; ENV adds variables, set by the test main
# before anything else runs, so a test binary behaves the same run by hand.
function(kx_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV;DEPENDS" ${ARGN})
  set(env "KX_BUILD_DIR=${CMAKE_BINARY_DIR}" ${T_ENV})
  set(lines "")
  foreach(e IN LISTS env)
    string(REPLACE "\\" "\\\\" e "${e}")
    string(REPLACE "\"" "\\\"" e "${e}")
    string(APPEND lines "    \"${e}\",\n")
  endforeach()
  set(envsrc "${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cpp")
  file(CONFIGURE OUTPUT "${envsrc}" CONTENT "// Generated: environment of ${name}.\nextern const char* const kxTestEnv[] = {\n${lines}    nullptr};\n")
  add_executable(${name} ${T_SOURCES} "${envsrc}")
  # Qt6::Test is left out on purpose: it defines a per-directory macro that
  # would make the shared precompiled header unusable.
  target_link_libraries(${name} PRIVATE ${T_LIBS} kxtestmain GTest::gtest)
  if(KX_PCH)
    target_precompile_headers(${name} REUSE_FROM kxtestmain)
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
