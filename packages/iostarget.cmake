# Deliverable iostarget: the iOS simulator and device target platforms and
# their designer behaviours.
set(IT platforms/targets/ios)
kx_package(iostarget
  DESCRIPTION "iOS target platforms"
  UNITS
    iOSPlatform:init:fin
    IDEiOSBehaviors:init:fin
  SOURCES
    ${IT}/iOSPlatform.cpp
    ${IT}/IDEiOSBehaviors.cpp
  HOST hostcore hostdesign zuv)
target_include_directories(iostarget PUBLIC "${PROJECT_SOURCE_DIR}/${IT}/include")
