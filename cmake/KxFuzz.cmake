# Fuzz harnesses of the parsers of outside input (files, wire, peer replies).
#
#   kx_fuzzer(<name> SOURCES <files>... [LIBS <targets>...] CORPUS <dir>)
#
# The sources define `LLVMFuzzerTestOneInput` (and may define
# `LLVMFuzzerInitialize`).  CORPUS is the seed folder in the source tree,
# relative to the calling folder.  The executable is bin/<name>_fuzz.
#
# With KX_FUZZ (the `fuzz` preset: clang, every object built with
# -fsanitize=fuzzer-no-link,address,undefined) the harness is a libFuzzer
# program; ctest runs it once over its seeds (-runs=0), and a longer run is
#   build/fuzz/bin/<name>_fuzz -max_total_time=600 <scratch dir> <corpus>
# In every other build the same harness gets a small replay main that feeds
# each file of the corpus to LLVMFuzzerTestOneInput once, registered as the
# ctest test fuzz_replay_<name>: the normal (and the sanitizer, with leak
# detection) test pass replays every corpus in seconds, with no random runs.
#
# `cmake --build <dir> --target fuzzers` builds every harness.

option(KX_FUZZ "Build the fuzz harnesses as libFuzzer programs (clang only)" OFF)

if(KX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KX_FUZZ needs clang and clang++ (the fuzz preset sets them); found ${CMAKE_CXX_COMPILER_ID}")
  endif()
  if(KX_SANITIZE)
    message(FATAL_ERROR "KX_FUZZ already builds with AddressSanitizer and UndefinedBehaviorSanitizer; leave KX_SANITIZE off")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  kx_sanitizer_runtime_in_programs()
endif()

add_custom_target(fuzzers)
set(KX_FUZZ_REPLAY_MAIN "${CMAKE_CURRENT_LIST_DIR}/FuzzReplayMain.cpp")
set(KX_FUZZ_SUPPORT_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(kx_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(F_UNPARSED_ARGUMENTS OR NOT F_SOURCES OR NOT F_CORPUS)
    message(FATAL_ERROR "kx_fuzzer(${name} SOURCES <files>... [LIBS <targets>...] CORPUS <dir>): ${F_UNPARSED_ARGUMENTS}")
  endif()
  cmake_path(ABSOLUTE_PATH F_CORPUS BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE corpus)
  if(NOT IS_DIRECTORY "${corpus}")
    message(FATAL_ERROR "kx_fuzzer(${name}): no seed folder ${corpus}")
  endif()
  set(target ${name}_fuzz)
  add_executable(${target} ${F_SOURCES})
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  # A harness in a package's fuzz/ folder sees the package's private
  # headers, as the package's tests do.
  if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/../private")
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/../private")
  endif()
  # kxfuzz::application (KxFuzzApp.h): the harness's Qt application object.
  target_include_directories(${target} PRIVATE "${KX_FUZZ_SUPPORT_DIR}")
  add_dependencies(fuzzers ${target})
  if(KX_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    add_test(NAME fuzz_replay_${name} COMMAND ${target} -runs=0 "${corpus}")
  else()
    target_sources(${target} PRIVATE "${KX_FUZZ_REPLAY_MAIN}")
    add_test(NAME fuzz_replay_${name} COMMAND ${target} "${corpus}")
  endif()
  set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz TIMEOUT 120)
  if(KX_SANITIZE)
    # A parser that leaks on some input is a finding here too, as in the fuzz build.
    set_tests_properties(fuzz_replay_${name} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0")
  endif()
endfunction()
