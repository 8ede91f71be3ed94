# Compiler cache and linker for every preset (included before any target).
#
# ccache runs behind every compile, set up so that a clone of the project in
# another folder hits what this one filled: paths below the source root are
# made relative (base_dir), the build folder is not hashed, and debug
# information and __FILE__ name files relative to the source root.  The
# cache is the user's (~/.cache/ccache unless ccache is told otherwise),
# capped at KX_CCACHE_MAXSIZE.  lld links when the compiler can use it.
# A missing ccache or lld gives a warning and the plain compiler or linker.

option(KX_CCACHE "Compile through ccache" ON)
set(KX_CCACHE_MAXSIZE "20G" CACHE STRING "Size cap of the compiler cache")
option(KX_LLD "Link with lld" ON)
set(KX_CPULOG "" CACHE FILEPATH
  "Log every compile's and link's CPU time to this file (bench/ci/cpulog.py), without ccache")

# Debug information, __FILE__ and the sanitizers' reports name files relative
# to the source root, so an object is the same whichever folder built it.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")

if(KX_CPULOG)
  # A measuring build: every job runs through the CPU-time logger.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(launcher env "KX_CPULOG=${KX_CPULOG}" "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/bench/ci/cpulog.py")
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_LINKER_LAUNCHER ${launcher})
elseif(KX_CCACHE)
  find_program(KX_CCACHE_PROGRAM ccache)
  find_program(KX_ENV_PROGRAM env)
  if(KX_CCACHE_PROGRAM AND KX_ENV_PROGRAM)
    # The settings travel with each command, so a shell's own CCACHE_*
    # variables cannot turn the sharing off.  Precompiled headers need the
    # pch_defines and time_macros sloppiness and stand for themselves by a
    # checksum file (kx-ccache.sh); include_file_mtime/ctime let a fresh
    # clone (every file just written) use the direct mode at once.
    set(launcher "${KX_ENV_PROGRAM}"
      "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
      "CCACHE_NOHASHDIR=1"
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "CCACHE_PCH_EXTSUM=1"
      "CCACHE_MAXSIZE=${KX_CCACHE_MAXSIZE}"
      "${PROJECT_SOURCE_DIR}/cmake/kx-ccache.sh" "${KX_CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  else()
    message(WARNING "ccache not found: compiling without a compiler cache (scripts/install-deps.sh installs it)")
    set(CMAKE_C_COMPILER_LAUNCHER "")
    set(CMAKE_CXX_COMPILER_LAUNCHER "")
  endif()
else()
  set(CMAKE_C_COMPILER_LAUNCHER "")
  set(CMAKE_CXX_COMPILER_LAUNCHER "")
endif()

if(KX_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" KX_HAVE_LLD)
  if(KX_HAVE_LLD)
    add_link_options("-fuse-ld=lld")
  else()
    message(WARNING "lld not usable: linking with the default linker (scripts/install-deps.sh installs lld)")
  endif()
endif()

# clang links the sanitizer runtimes into programs only: a shared library
# takes their symbols from the program that loads it, so the libraries'
# "--no-undefined" is lifted for it (the last -z option wins).  gcc links
# the runtime into every library and needs none of this.
macro(kx_sanitizer_runtime_in_programs)
  foreach(lang C CXX)
    string(APPEND CMAKE_${lang}_CREATE_SHARED_LIBRARY " -Wl,-z,undefs")
    string(APPEND CMAKE_${lang}_CREATE_SHARED_MODULE " -Wl,-z,undefs")
  endforeach()
endmacro()
