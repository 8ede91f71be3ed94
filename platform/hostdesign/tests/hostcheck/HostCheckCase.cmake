# One case of kx_package's HOST check over the parts of the design layer,
# run as a script: cmake -DKX_ROOT=<source root> -DWORK=<scratch folder>
# -DCASE=<name> -P HostCheckCase.cmake.  A package source with the case's
# includes is written to WORK and checked against the case's HOST; the check
# stops the script with its message, or the script prints "HOST check passed".
# "Private.h" is a private header beside the source that includes
# hostdesign/ToolsAPI.h.
cmake_minimum_required(VERSION 3.25)
set(PROJECT_SOURCE_DIR "${KX_ROOT}")
include("${KX_ROOT}/cmake/KxPackage.cmake")

# name | includes of the source (comma-separated) | HOST
set(cases
  "project_only|hostdesign/ProjectModel.h|hostdesignproject"
  "two_parts|hostdesign/ProjectModel.h,hostdesign/ToolsAPI.h,hostcore/Settings.h|hostcore hostdesignide hostdesignproject"
  "part_not_included|hostdesign/ProjectModel.h|hostdesignide hostdesignproject"
  "part_not_listed|hostdesign/ProjectModel.h,hostdesign/ToolsAPI.h|hostdesignproject"
  "whole_layer|hostdesign/ProjectModel.h|hostdesign"
  "unknown_header|hostdesign/NoSuchHeader.h|hostdesignproject"
  "private_header|hostdesign/ProjectModel.h,Private.h|hostdesignproject"
  "private_header_listed|hostdesign/ProjectModel.h,Private.h|hostdesignide hostdesignproject")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 name)
  if(name STREQUAL CASE)
    list(GET fields 1 includes)
    list(GET fields 2 host)
  endif()
endforeach()
if(NOT DEFINED host)
  message(FATAL_ERROR "no case ${CASE}")
endif()

string(REPLACE "," ";" includes "${includes}")
string(REPLACE " " ";" host "${host}")
set(text "")
foreach(i IN LISTS includes)
  string(APPEND text "#include \"${i}\"\n")
endforeach()
file(WRITE "${WORK}/${CASE}/Unit.cpp" "${text}")
file(WRITE "${WORK}/${CASE}/Private.h" "#include \"hostdesign/ToolsAPI.h\"\n")
_kx_check_host(fixture "${host}" "${WORK}/${CASE}/Unit.cpp")
message(STATUS "HOST check passed")
