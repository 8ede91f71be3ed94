# Deliverable androidtarget: the Android target platform and its designer
# behaviours.
set(AT platforms/targets/android)
kx_package(androidtarget
  DESCRIPTION "Android target platform"
  UNITS
    ClassesdexContainer
    AndroidPlatform:init:fin
    IDEAndroidBehaviors:init:fin
  SOURCES
    ${AT}/ClassesdexContainer.cpp
    ${AT}/AndroidPlatform.cpp
    ${AT}/IDEAndroidBehaviors.cpp
  HOST hostcore hostdesign zuv)
target_include_directories(androidtarget PUBLIC "${PROJECT_SOURCE_DIR}/${AT}/include")
