# Declaring a package (deliverable): one folder, named after the package, one package.
#
# The package's folder holds a CMakeLists.txt that calls kx_package() once,
# its public headers under include/<name>/, its private sources and headers,
# and its tests under tests/.  packages/CMakeLists.txt lists the folders with
# kx_add_package(<folder>), in dependency levels.
#
#   kx_package(<name>
#     DESCRIPTION "<text>"
#     UNITS <Unit>[:init][:fin][:register][:ideregister] ...   (in unit order)
#     SOURCES <files>...                  (relative to the package's folder)
#     REQUIRES <packages>...              (declared earlier; linked, loaded first, units initialized first)
#     HOST <platform libraries>...        (exactly those whose headers the package includes; rtl is implied)
#     EXPORTS <entry points>...           (further exported routines, recorded in the info)
#     TESTS <globs or files>...           (the package's GoogleTest sources, relative to the folder or absolute)
#     PEERS <peers>...                    (stand-in peers the tests start, declared with kx_peer())
#     ISOLATED <suites>...                (test suites whose cases each need a process of their own,
#                                          see kx_test() in KxTest.cmake)
#     [FIXTURE]                           (a test-only package: not in the host's folder)
#     [ON_DEMAND]                         (loaded only through LoadPackage; the host's start-up
#                                          loader skips it)
#     [OUTPUT_DIR <dir>]                  (where the package file goes; default: bin/packages/)
#     [INFO_REQUIRES <names>...]          (FIXTURE only: requires named in the info but not linked)
#   )
#
# From this one declaration the build links the dependencies and generates
# the package's entry points: `Initialize`, `Finalize`, `GetPackageInfo`,
# one `<Unit>_Register` / `<Unit>_IDERegister` per registering unit, and the
# package information (JSON) in the ELF section ".kxpkginfo", which the host
# reads before loading anything.  `include/` of the folder is the package's
# public face (PUBLIC include directory); the folder itself and `private/`
# (headers that only the package uses, under private/<name>/ so that they are
# included as "<name>/X.h" like the public ones) are private to the package
# and its tests.  The tests become one executable, `<name>_tests`.
#
# A unit is a C++ namespace named after the unit; its sections are the
# functions `initialization()`, `finalization()`, `Register()` and
# `IDERegister()` of that namespace, as the flags declare.
#
#   kx_add_package(<folder>)             (catalog entry: adds the folder)
#
#   kx_peer(<name> PROGRAMS <targets>... [ENV <VAR=value>...] [INCLUDE <dir>])
#
# A stand-in peer of testsupport/: the programs tests start, the variables
# that tell the tests where they are, and the folder of the peer's test
# handle (a header the tests include as "<name>/<Handle>.h").

set_property(GLOBAL PROPERTY KX_ALL_PACKAGES "")

# The host libraries: every platform library with a public face
# (platform/<lib>/include/<lib>/).
file(GLOB _kx_host_dirs LIST_DIRECTORIES true "${PROJECT_SOURCE_DIR}/platform/*/include/*")
set(KX_HOST_LIBRARIES "")
foreach(d IN LISTS _kx_host_dirs)
  cmake_path(GET d FILENAME lib)
  cmake_path(GET d PARENT_PATH inc)
  cmake_path(GET inc PARENT_PATH libdir)
  cmake_path(GET libdir FILENAME libdirname)
  if(IS_DIRECTORY "${d}" AND lib STREQUAL libdirname)
    list(APPEND KX_HOST_LIBRARIES ${lib})
  endif()
endforeach()

# The host's design layer is in parts (platform/hostdesign/<part>/, library
# hostdesign<part>), each owning some of the hostdesign/ headers; HOST names
# the parts, and the header a package includes says which.  The interfaces
# are the header-only part hostdesignapi (the <Name>Intf.h headers): a
# package that only calls through them names hostdesignapi and the part
# whose accessor it calls, not the parts that implement them.  (A new header
# reconfigures the build through the parts' own globs.)
file(GLOB _kx_hostdesign_headers "${PROJECT_SOURCE_DIR}/platform/hostdesign/*/include/hostdesign/*.h")
foreach(h IN LISTS _kx_hostdesign_headers)
  cmake_path(GET h FILENAME file)
  string(REGEX REPLACE "^.*/platform/hostdesign/([^/]+)/include/hostdesign/[^/]+$" "hostdesign\\1" part "${h}")
  set(KX_HOSTDESIGN_PART_${file} ${part})
  list(APPEND KX_HOST_LIBRARIES ${part})
endforeach()
list(REMOVE_DUPLICATES KX_HOST_LIBRARIES)

function(kx_add_package folder)
  add_subdirectory("${PROJECT_SOURCE_DIR}/${folder}" "${CMAKE_BINARY_DIR}/${folder}")
endfunction()

function(kx_peer name)
  cmake_parse_arguments(P "" "INCLUDE" "PROGRAMS;ENV" ${ARGN})
  if(P_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kx_peer(${name}): unknown arguments ${P_UNPARSED_ARGUMENTS}")
  endif()
  add_library(kxpeer_${name} INTERFACE)
  if(P_INCLUDE)
    cmake_path(ABSOLUTE_PATH P_INCLUDE BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
    target_include_directories(kxpeer_${name} INTERFACE "${P_INCLUDE}")
  endif()
  set_target_properties(kxpeer_${name} PROPERTIES KX_PEER_PROGRAMS "${P_PROGRAMS}" KX_PEER_ENV "${P_ENV}")
endfunction()

# Fails unless HOST names exactly the host libraries whose headers the
# package's sources and public headers include ("<lib>/..."; for
# "hostdesign/X.h" the part of the design layer that owns X.h); rtl is
# implied.
function(_kx_check_host name host files)
  set(used "")
  # The private headers the files include by a path next to them ("X.h",
  # "../common/X.h") are read as well.
  set(queue ${files})
  set(seen "")
  while(queue)
    list(POP_FRONT queue f)
    if(NOT f MATCHES "\\.(c|cc|cpp|h|hpp)$" OR NOT EXISTS "${f}" OR f IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${f}")
    cmake_path(GET f PARENT_PATH here)
    file(STRINGS "${f}" locals REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS locals)
      if(line MATCHES "include[ \t]*\"([^\"]+)\"")
        cmake_path(ABSOLUTE_PATH CMAKE_MATCH_1 BASE_DIRECTORY "${here}" NORMALIZE OUTPUT_VARIABLE local)
        if(EXISTS "${local}")
          list(APPEND queue "${local}")
        endif()
      endif()
    endforeach()
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][A-Za-z0-9_]+/")
    foreach(line IN LISTS lines)
      if(line MATCHES "include[ \t]*[<\"]([A-Za-z0-9_]+)/([^>\"]*)")
        set(lib "${CMAKE_MATCH_1}")
        set(header "${CMAKE_MATCH_2}")
        set(written "${lib}/${header}")
        if(lib STREQUAL "hostdesign")
          if(NOT DEFINED KX_HOSTDESIGN_PART_${header})
            file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${f}")
            message(FATAL_ERROR "kx_package(${name}): ${rel} includes hostdesign/${header}, which no part of platform/hostdesign has")
          endif()
          set(lib "${KX_HOSTDESIGN_PART_${header}}")
        endif()
        if(NOT lib STREQUAL "rtl" AND lib IN_LIST KX_HOST_LIBRARIES)
          list(APPEND used ${lib})
          file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${f}")
          set(_where_${lib} "${rel}")
          set(_what_${lib} "${written}")
        endif()
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES used)
  foreach(lib IN LISTS host)
    if(lib STREQUAL "hostdesign")
      message(FATAL_ERROR "kx_package(${name}): HOST names 'hostdesign', the whole design layer; name the parts whose headers the package includes (hostdesignide, hostdesignproject, ...)")
    endif()
    if(NOT lib IN_LIST KX_HOST_LIBRARIES)
      message(FATAL_ERROR "kx_package(${name}): HOST names '${lib}', which is no host library (known: ${KX_HOST_LIBRARIES})")
    endif()
    if(NOT lib STREQUAL "rtl" AND NOT lib IN_LIST used)
      message(FATAL_ERROR "kx_package(${name}): HOST lists '${lib}', but no source or public header of the package includes a header of ${lib}; drop it from HOST")
    endif()
  endforeach()
  foreach(lib IN LISTS used)
    if(NOT lib IN_LIST host)
      message(FATAL_ERROR "kx_package(${name}): ${_where_${lib}} includes ${_what_${lib}} (of ${lib}), but HOST does not list '${lib}'; add it to HOST")
    endif()
  endforeach()
endfunction()

function(_kx_json_list out)
  set(items "")
  foreach(v IN LISTS ARGN)
    list(APPEND items "\"${v}\"")
  endforeach()
  list(JOIN items "," joined)
  set(${out} "[${joined}]" PARENT_SCOPE)
endfunction()

function(kx_package name)
  cmake_parse_arguments(P "FIXTURE;ON_DEMAND" "DESCRIPTION;OUTPUT_DIR"
    "UNITS;SOURCES;REQUIRES;HOST;EXPORTS;INFO_REQUIRES;TESTS;PEERS;ISOLATED" ${ARGN})
  if(P_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kx_package(${name}): unknown arguments ${P_UNPARSED_ARGUMENTS}")
  endif()
  foreach(r IN LISTS P_REQUIRES)
    if(NOT TARGET ${r})
      message(FATAL_ERROR "kx_package(${name}) requires '${r}', which is not declared yet: "
        "list its folder with kx_add_package() in an earlier level of packages/CMakeLists.txt")
    endif()
  endforeach()
  foreach(p IN LISTS P_PEERS)
    if(NOT TARGET kxpeer_${p})
      message(FATAL_ERROR "kx_package(${name}): PEERS names '${p}', which no kx_peer() in testsupport/ declares")
    endif()
  endforeach()
  if(P_INFO_REQUIRES AND NOT P_FIXTURE)
    message(FATAL_ERROR "kx_package(${name}): INFO_REQUIRES is for test fixtures only")
  endif()

  set(decls "")
  set(entries "")
  set(exports "")
  set(unit_json "")
  foreach(unit_decl IN LISTS P_UNITS)
    string(REPLACE ":" ";" parts "${unit_decl}")
    list(POP_FRONT parts unit)
    set(init "nullptr")
    set(fin "nullptr")
    set(reg "")
    set(flags_json "")
    foreach(flag IN LISTS parts)
      if(flag STREQUAL "init")
        string(APPEND decls "namespace ${unit} { void initialization(); }\n")
        set(init "&${unit}::initialization")
        string(APPEND flags_json ",\"init\":true")
      elseif(flag STREQUAL "fin")
        string(APPEND decls "namespace ${unit} { void finalization(); }\n")
        set(fin "&${unit}::finalization")
        string(APPEND flags_json ",\"fin\":true")
      elseif(flag STREQUAL "register" OR flag STREQUAL "ideregister")
        if(flag STREQUAL "register")
          set(proc "Register")
        else()
          set(proc "IDERegister")
        endif()
        string(APPEND decls "namespace ${unit} { void ${proc}(); }\n")
        string(APPEND exports
          "extern \"C\" KX_EXPORT const char* ${unit}_${proc}()\n"
          "{\n  try { ${unit}::${proc}(); return nullptr; }\n"
          "  catch (...) { static thread_local QByteArray e; e = currentExceptionText().toUtf8(); return e.constData(); }\n}\n")
        list(APPEND reg "\"${proc}\"")
      else()
        message(FATAL_ERROR "kx_package(${name}): unknown flag '${flag}' of unit ${unit}")
      endif()
    endforeach()
    string(APPEND entries "    {\"${unit}\", ${init}, ${fin}},\n")
    list(JOIN reg "," reg_joined)
    list(APPEND unit_json "{\"name\":\"${unit}\"${flags_json},\"register\":[${reg_joined}]}")
  endforeach()
  list(JOIN unit_json "," units_joined)

  set(req_decls "")
  set(req_calls "")
  foreach(r IN LISTS P_REQUIRES)
    string(APPEND req_decls "extern \"C\" const ::kx::UnitEntry* kxpkg_units_${r}(int* count);\n")
    string(APPEND req_calls "    { int n = 0; const ::kx::UnitEntry* u = kxpkg_units_${r}(&n); add(u, n); }\n")
  endforeach()

  set(all_requires ${P_REQUIRES} ${P_INFO_REQUIRES})
  _kx_json_list(req_json ${all_requires})
  _kx_json_list(host_json ${P_HOST})
  _kx_json_list(exp_json ${P_EXPORTS})
  set(desc "${P_DESCRIPTION}")
  string(REPLACE "\\" "\\\\" desc "${desc}")
  string(REPLACE "\"" "\\\"" desc "${desc}")
  set(on_demand_json "")
  if(P_ON_DEMAND)
    set(on_demand_json ",\"onDemand\":true")
  endif()
  set(info "{\"format\":1,\"name\":\"${name}\",\"description\":\"${desc}\",\"requires\":${req_json},\"host\":${host_json},\"units\":[${units_joined}],\"exports\":${exp_json}${on_demand_json}}")
  # As a C++ raw string.
  set(info_cpp "R\"kxinfo(${info})kxinfo\"")

  set(gen "${CMAKE_CURRENT_BINARY_DIR}/kxpkg_${name}.cpp")
  file(CONFIGURE OUTPUT "${gen}" CONTENT [=[
// Generated from the package definition of @name@. Do not edit.
#include "rtl/Exceptions.h"
#include "rtl/PackageSupport.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <vector>

@decls@
@req_decls@
namespace {
const ::kx::UnitEntry kOwnUnits[] = {
@entries@    {nullptr, nullptr, nullptr}
};

// Every unit the package uses: the units of its required packages first
// (each once), then its own, in unit order.
const std::vector<::kx::UnitEntry>& allUnits()
{
    static const std::vector<::kx::UnitEntry> all = [] {
        std::vector<::kx::UnitEntry> v;
        auto add = [&v](const ::kx::UnitEntry* u, int n) {
            for (int i = 0; i < n; ++i) {
                bool seen = false;
                for (const auto& e : v) seen = seen || std::strcmp(e.name, u[i].name) == 0;
                if (!seen) v.push_back(u[i]);
            }
        };
@req_calls@        add(kOwnUnits, int(sizeof(kOwnUnits) / sizeof(kOwnUnits[0])) - 1);
        return v;
    }();
    return all;
}

::kx::PackageUnitTable table()
{
    return {"@name@", allUnits().data(), int(allUnits().size())};
}

bool gInitialized = false;
} // namespace

__attribute__((section(".kxpkginfo"), used))
const char kxpkg_info_@name@[] = @info_cpp@;

extern "C" KX_EXPORT const ::kx::UnitEntry* kxpkg_units_@name@(int* count)
{
    *count = int(allUnits().size());
    return allUnits().data();
}

extern "C" KX_EXPORT const char* GetPackageInfo() { return kxpkg_info_@name@; }

// Answers null on success, else the error text (valid until the next call).
extern "C" KX_EXPORT const char* Initialize()
{
    static QByteArray error;
    if (gInitialized) return nullptr;
    QString text;
    if (!::kx::initializePackageUnits(table(), &text)) {
        error = text.toUtf8();
        return error.constData();
    }
    gInitialized = true;
    return nullptr;
}

extern "C" KX_EXPORT void Finalize()
{
    if (!gInitialized) return;
    gInitialized = false;
    ::kx::finalizePackageUnits(table());
}

@exports@
]=] @ONLY)

  set(sources "")
  foreach(src IN LISTS P_SOURCES)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND sources "${src}")
  endforeach()
  set(public_dir "${CMAKE_CURRENT_SOURCE_DIR}/include")
  file(GLOB public_headers CONFIGURE_DEPENDS "${public_dir}/${name}/*.h")
  set(private_dir "${CMAKE_CURRENT_SOURCE_DIR}/private")
  file(GLOB private_headers CONFIGURE_DEPENDS "${private_dir}/${name}/*.h")
  _kx_check_host(${name} "${P_HOST}" "${sources};${public_headers};${private_headers}")

  add_library(${name} SHARED ${sources} ${public_headers} ${private_headers} "${gen}")
  if(NOT P_FIXTURE)
    add_dependencies(kx_runtime ${name})
  endif()
  set(out_dir "${P_OUTPUT_DIR}")
  if(NOT out_dir)
    set(out_dir "${CMAKE_BINARY_DIR}/bin/packages")
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY "${out_dir}"
    BUILD_RPATH "$ORIGIN;${CMAKE_BINARY_DIR}/lib"
    INSTALL_RPATH "$ORIGIN;$ORIGIN/../lib")
  target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  target_link_libraries(${name} PUBLIC ${P_REQUIRES} rtl ${P_HOST})
  if(IS_DIRECTORY "${public_dir}")
    target_include_directories(${name} PUBLIC "${public_dir}")
  endif()
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  if(IS_DIRECTORY "${private_dir}")
    target_include_directories(${name} PRIVATE "${private_dir}")
  endif()
  # Build speed: unity batches over the platform libraries' precompiled header.
  kx_unity(${name})
  if(KX_PCH AND TARGET kxpch)
    target_precompile_headers(${name} REUSE_FROM kxpch)
  endif()
  if(NOT P_FIXTURE)
    set_property(GLOBAL APPEND PROPERTY KX_ALL_PACKAGES ${name})
  endif()

  # The package's tests: one executable that sees the public face and, for
  # white-box cases, the package's private folder.
  set(tests "")
  foreach(t IN LISTS P_TESTS)
    cmake_path(ABSOLUTE_PATH t BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
    file(GLOB found CONFIGURE_DEPENDS "${t}")
    list(APPEND tests ${found})
  endforeach()
  if(P_TESTS AND NOT tests)
    message(FATAL_ERROR "kx_package(${name}): TESTS ${P_TESTS} match no file")
  endif()
  if(tests)
    kx_test(${name}_tests SOURCES ${tests} LIBS ${name} PEERS ${P_PEERS} ISOLATED ${P_ISOLATED})
    # A package that calls the design layer through its interfaces links
    # only the parts it calls; its tests set up what stands behind them
    # (projects, editors, platforms) and may reach the whole layer.
    if(P_HOST MATCHES "(^|;)hostdesign")
      target_link_libraries(${name}_tests PRIVATE hostdesign)
    endif()
    target_include_directories(${name}_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    if(IS_DIRECTORY "${private_dir}")
      target_include_directories(${name}_tests PRIVATE "${private_dir}")
    endif()
  endif()
endfunction()

# A package's own resources (named bitmaps, raw data and PNGs):
#
#   kx_package_resources(<name> <qrc file> [DEPENDS <files or targets>...])
#
# The .qrc (relative to the package's folder) files each resource under
# "<TYPE>/<NAME>" (aliases in capitals, e.g. BITMAP/TTIMER, RCDATA/TTIMER_PNG).
# A .qrc made at build time names what makes it under DEPENDS.
# It is compiled to rcc's binary form and embedded in the package as the
# byte array `kx_<name>_resources`; the package registers it from a unit's
# initialization with kx::registerPackageResources("<name>", ...) and takes
# it away in the finalization (rtl/PackageResources.h), never from a static
# initializer.
function(kx_package_resources name qrc)
  cmake_parse_arguments(R "" "" "DEPENDS" ${ARGN})
  get_filename_component(qrc_abs "${qrc}" ABSOLUTE)
  get_filename_component(qrc_dir "${qrc_abs}" DIRECTORY)
  if(R_DEPENDS)
    set(deps "${qrc_abs}" ${R_DEPENDS})
  else()
    file(GLOB_RECURSE deps CONFIGURE_DEPENDS "${qrc_dir}/*")
  endif()
  set(rcc_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.rcc")
  set(cpp_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.cpp")
  add_custom_command(OUTPUT "${rcc_file}"
    COMMAND Qt6::rcc --binary --no-compress -o "${rcc_file}" "${qrc_abs}"
    DEPENDS ${deps} VERBATIM)
  add_custom_command(OUTPUT "${cpp_file}"
    COMMAND ${CMAKE_COMMAND} -DIN=${rcc_file} -DOUT=${cpp_file} -DSYMBOL=kx_${name}_resources
            -P "${PROJECT_SOURCE_DIR}/cmake/KxEmbedBinary.cmake"
    DEPENDS "${rcc_file}" "${PROJECT_SOURCE_DIR}/cmake/KxEmbedBinary.cmake" VERBATIM)
  target_sources(${name} PRIVATE "${cpp_file}")
endfunction()
