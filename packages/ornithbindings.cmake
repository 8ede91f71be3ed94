# Deliverables ornithandroid, ornithios, ornithmacos, ornithwin64 and
# ornithlinux: the Pascal compiler bindings of the target platforms.
set(OB platforms/targets/pascal)
kx_package(ornithandroid DESCRIPTION "Pascal binding of the Android platform"
  UNITS LibOptionsAndroid32 OrnithAndroid32Platform:init:fin:ideregister
  SOURCES ${OB}/OrnithAndroid32Platform.cpp
  REQUIRES androidtarget HOST hostcore hostdesign)
kx_package(ornithios DESCRIPTION "Pascal binding of the iOS platforms"
  UNITS LibOptionsIOSDevice32 LibOptionsIOSDevice64 LibOptionsiOSSimulator
        OrnithIOSDevicePlatform:init:fin:ideregister OrnithiOSSimulatorPlatform:fin:ideregister
  SOURCES ${OB}/OrnithIOSPlatforms.cpp
  REQUIRES iostarget HOST hostcore hostdesign)
kx_package(ornithmacos DESCRIPTION "Pascal binding of the macOS platforms"
  UNITS LibOptionsOSX LibOptionsOSX64 OrnithOSXPlatform:init:fin:ideregister
  SOURCES ${OB}/OrnithOSXPlatform.cpp
  REQUIRES macostarget HOST hostcore hostdesign)
kx_package(ornithwin64 DESCRIPTION "Pascal binding of the Win64 platform"
  UNITS LibOptionsWin64 OrnithWin64Platform:init:fin:ideregister
  SOURCES ${OB}/OrnithWin64Platform.cpp
  HOST hostcore hostdesign win64target)
kx_package(ornithlinux DESCRIPTION "Pascal binding of the Linux 64-bit platform"
  UNITS LibOptionsLinux64 OrnithLinux64Platform:init:fin:ideregister
  SOURCES ${OB}/OrnithLinux64Platform.cpp
  REQUIRES linuxtarget HOST hostcore hostdesign)
