# Deliverable macostarget: the macOS target platforms and their designer
# behaviours.
set(MT platforms/targets/macos)
kx_package(macostarget
  DESCRIPTION "macOS target platforms"
  UNITS
    OSXPlatform:init:fin
    IDEOSXBehaviors:init:fin
  SOURCES
    ${MT}/OSXPlatform.cpp
    ${MT}/IDEOSXBehaviors.cpp
  HOST hostcore hostdesign zuv)
target_include_directories(macostarget PUBLIC "${PROJECT_SOURCE_DIR}/${MT}/include")
