# translationkernel's two folders depend one way: editor/ builds on core/,
# and no file under core/ (sources, headers, tests, fuzz harnesses) includes
# a header of editor/, by its name under translationkernel/ or by a path
# into the folder.  Run as a script:
#
#   cmake -DCORE=<core folder> -DEDITOR=<editor folder> [-DSTAMP=<file>] -P OneWay.cmake
#
# It fails naming every offending include; on success it touches STAMP.
cmake_minimum_required(VERSION 3.25)
foreach(v CORE EDITOR)
  if(NOT IS_DIRECTORY "${${v}}")
    message(FATAL_ERROR "OneWay.cmake: ${v} is not a folder: '${${v}}'")
  endif()
endforeach()
cmake_path(ABSOLUTE_PATH EDITOR NORMALIZE)

# The editor's headers, public and private, by the names the package's
# files include them ("translationkernel/X.h" or "X.h" next to them).
file(GLOB_RECURSE editor_headers "${EDITOR}/*.h")
set(editor_names "")
foreach(h IN LISTS editor_headers)
  cmake_path(GET h FILENAME name)
  list(APPEND editor_names "${name}")
endforeach()
# A header of the same name in the core is the core's own.
file(GLOB_RECURSE core_files "${CORE}/*.cpp" "${CORE}/*.h" "${CORE}/*.c")
set(core_names "")
foreach(f IN LISTS core_files)
  cmake_path(GET f FILENAME name)
  list(APPEND core_names "${name}")
endforeach()

set(found "")
foreach(f IN LISTS core_files)
  cmake_path(GET f PARENT_PATH here)
  file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(written "${CMAKE_MATCH_1}")
    cmake_path(GET written FILENAME name)
    cmake_path(ABSOLUTE_PATH written BASE_DIRECTORY "${here}" NORMALIZE OUTPUT_VARIABLE local)
    string(FIND "${local}" "${EDITOR}/" at)
    if(at EQUAL 0 OR (name IN_LIST editor_names AND NOT name IN_LIST core_names))
      file(RELATIVE_PATH rel "${CORE}" "${f}")
      list(APPEND found "core/${rel} includes ${written}")
    endif()
  endforeach()
endforeach()

if(found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "translationkernel: the core includes the editor's headers; move what both need into "
                      "the core, or let the editor hand it in (a hook the core declares):\n  ${lines}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
