// Symbol visibility.  Every library and package is built with hidden
// visibility (-fvisibility=hidden; inline members of an exported class stay
// visible, as callers may refer to their thunks), so a symbol
// crosses a library boundary only when it is marked.  Each library marks its
// own API with its own macro: "export" while that library itself is built
// (CMake defines <target>_EXPORTS for a shared library's sources), "import"
// in every caller.  On ELF both are default visibility; the two names keep
// the declarations honest for platforms where they differ.
//
// What is marked: the classes and routines that other libraries, the host,
// tests, benchmarks and fuzz harnesses call.  Exception classes and classes
// that are dynamic_cast across libraries are marked whole, so their type
// information is one across libraries.  A package defines its macro in
// include/<package>/Export.h the same way (see docs/architecture.md,
// "Adding a package").
#pragma once

#define KX_DECL_EXPORT __attribute__((visibility("default")))
#define KX_DECL_IMPORT __attribute__((visibility("default")))

#if defined(rtl_EXPORTS)
#define RTL_EXPORT KX_DECL_EXPORT // platform/rtl: class library
#else
#define RTL_EXPORT KX_DECL_IMPORT
#endif

#if defined(loom_EXPORTS)
#define LOOM_EXPORT KX_DECL_EXPORT // platform/loom: class library UI
#else
#define LOOM_EXPORT KX_DECL_IMPORT
#endif

#if defined(hostcore_EXPORTS)
#define HOSTCORE_EXPORT KX_DECL_EXPORT // platform/hostcore: host core
#else
#define HOSTCORE_EXPORT KX_DECL_IMPORT
#endif

#if defined(KX_BUILDING_HOSTDESIGN)      // any part of platform/hostdesign
#define HOSTDESIGN_EXPORT KX_DECL_EXPORT // platform/hostdesign: host ToolsAPI
#else
#define HOSTDESIGN_EXPORT KX_DECL_IMPORT
#endif

#if defined(rezaveza_EXPORTS)
#define REZAVEZA_EXPORT KX_DECL_EXPORT // platform/rezaveza: remote-method client
#else
#define REZAVEZA_EXPORT KX_DECL_IMPORT
#endif

#if defined(zuv_EXPORTS)
#define ZUV_EXPORT KX_DECL_EXPORT // platform/zuv: multi-device library
#else
#define ZUV_EXPORT KX_DECL_IMPORT
#endif

#if defined(win64target_EXPORTS)
#define WIN64TARGET_EXPORT KX_DECL_EXPORT // platform/win64target: the Win64 platform
#else
#define WIN64TARGET_EXPORT KX_DECL_IMPORT
#endif

#if defined(hostcontrols_EXPORTS)
#define HOSTCONTROLS_EXPORT KX_DECL_EXPORT // platform/hostcontrols: host widgets
#else
#define HOSTCONTROLS_EXPORT KX_DECL_IMPORT
#endif

// The entry points a package's generated source exports to the loader and to
// the packages that require it (Initialize, Finalize, GetPackageInfo,
// <Unit>_Register, <Unit>_IDERegister, kxpkg_units_<package>).
#define KX_EXPORT KX_DECL_EXPORT
