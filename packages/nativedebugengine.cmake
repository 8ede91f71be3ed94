# Deliverable nativedebugengine: the native debugger engine (debug-session
# contract, MI request builder, result objects and reply parser).
set(NDE debugger/engine)
kx_package(nativedebugengine
  DESCRIPTION "Native debugger engine"
  UNITS GDBIntf GDBCommand GDBScanner GDBResult GDBOutput
  SOURCES
    ${NDE}/GDBIntf.cpp
    ${NDE}/GDBCommandTables.cpp
    ${NDE}/GDBCommand.cpp
    ${NDE}/GDBScanner.cpp
    ${NDE}/GDBResult.cpp
    ${NDE}/GDBResultData.cpp
    ${NDE}/GDBOutput.cpp)
target_include_directories(nativedebugengine PUBLIC "${PROJECT_SOURCE_DIR}/${NDE}/include")
