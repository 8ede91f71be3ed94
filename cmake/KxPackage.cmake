# Declaring a package (deliverable) once.
#
#   kx_package(<name>
#     DESCRIPTION "<text>"
#     UNITS <Unit>[:init][:fin][:register][:ideregister] ...   (in unit order)
#     SOURCES <files>...                  (paths relative to the project root)
#     REQUIRES <deliverables>...          (linked, loaded first, units initialized first)
#     HOST <platform libraries>...        (rtl hostcore hostdesign loom rezaveza ...)
#     EXPORTS <entry points>...           (further exported routines, recorded in the info)
#     [FIXTURE]                           (a test-only package: not in the host's folder)
#     [OUTPUT_DIR <dir>]                  (where the package file goes; default: bin/packages/)
#     [INFO_REQUIRES <names>...]          (FIXTURE only: requires named in the info but not linked)
#   )
#
# From this one declaration the build links the dependencies and generates
# the package's entry points: `Initialize`, `Finalize`, `GetPackageInfo`,
# one `<Unit>_Register` / `<Unit>_IDERegister` per registering unit, and the
# package information (JSON) in the ELF section ".kxpkginfo", which the host
# reads before loading anything.
#
# A unit is a C++ namespace named after the unit; its sections are the
# functions `initialization()`, `finalization()`, `Register()` and
# `IDERegister()` of that namespace, as the flags declare.

set_property(GLOBAL PROPERTY KX_ALL_PACKAGES "")

function(_kx_json_list out)
  set(items "")
  foreach(v IN LISTS ARGN)
    list(APPEND items "\"${v}\"")
  endforeach()
  list(JOIN items "," joined)
  set(${out} "[${joined}]" PARENT_SCOPE)
endfunction()

function(kx_package name)
  cmake_parse_arguments(P "FIXTURE" "DESCRIPTION;OUTPUT_DIR"
    "UNITS;SOURCES;REQUIRES;HOST;EXPORTS;INFO_REQUIRES" ${ARGN})
  if(P_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kx_package(${name}): unknown arguments ${P_UNPARSED_ARGUMENTS}")
  endif()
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
  set(info "{\"format\":1,\"name\":\"${name}\",\"description\":\"${desc}\",\"requires\":${req_json},\"host\":${host_json},\"units\":[${units_joined}],\"exports\":${exp_json}}")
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
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY "${PROJECT_SOURCE_DIR}")
    list(APPEND sources "${src}")
  endforeach()
  add_library(${name} SHARED ${sources} "${gen}")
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
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  if(NOT P_FIXTURE)
    set_property(GLOBAL APPEND PROPERTY KX_ALL_PACKAGES ${name})
  endif()
endfunction()
