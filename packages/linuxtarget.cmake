# Deliverable linuxtarget: the 64-bit Linux target platform.
set(LT platforms/targets/linux)
kx_package(linuxtarget
  DESCRIPTION "Linux 64-bit target platform"
  UNITS Linux64Platform
  SOURCES ${LT}/Linux64Platform.cpp
  HOST hostcore hostdesign)
target_include_directories(linuxtarget PUBLIC "${PROJECT_SOURCE_DIR}/${LT}/include")
