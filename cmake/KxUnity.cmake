# Unity builds: kx_unity(<target> [BATCH <n>]) compiles the target's C++
# sources in batches of n (default KX_UNITY_BATCH), one generated file per
# batch that includes them.  The headers and templates they share are then
# read and instantiated once per batch instead of once per file.
#
# The batch files include the sources by paths relative to the build
# folder, so a clone in another folder makes the same files and hits the
# compiler cache.  Sources of a batch share one translation unit, so only
# sources with the same using-directives at file level ("using namespace
# X;" from the first column) share a batch, and names in anonymous
# namespaces must be unique within a target; a file must not leave macros
# behind that change the next one.
option(KX_UNITY "Compile sources in batches (unity builds)" ON)
set(KX_UNITY_BATCH 6 CACHE STRING "Sources per unity batch")

function(kx_unity target)
  cmake_parse_arguments(U "" "BATCH" "" ${ARGN})
  if(NOT KX_UNITY)
    return()
  endif()
  set(batch ${KX_UNITY_BATCH})
  if(U_BATCH)
    set(batch ${U_BATCH})
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(dir "${binary_dir}/kxunity")
  set(files "")
  foreach(s IN LISTS sources)
    if(s MATCHES "\\$<" OR NOT s MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE abs)
    list(APPEND files "${abs}")
  endforeach()
  list(LENGTH files count)
  if(count LESS 2)
    return()
  endif()
  # Groups of sources with the same using-directives, in source order.
  set(keys "")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" usings REGEX "^using namespace [A-Za-z_:0-9]+;")
    list(SORT usings)
    string(MD5 key "${usings}")
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
      set(group_${key} "")
    endif()
    list(APPEND group_${key} "${f}")
  endforeach()
  set(index 0)
  set(members "")
  set(unity_files "")
  foreach(key IN LISTS keys)
    set(n 0)
    set(content "")
    list(LENGTH group_${key} last)
    set(i 0)
    foreach(f IN LISTS group_${key})
      file(RELATIVE_PATH rel "${dir}" "${f}")
      string(APPEND content "#include \"${rel}\"\n")
      list(APPEND members "${f}")
      math(EXPR n "${n} + 1")
      math(EXPR i "${i} + 1")
      if(n EQUAL batch OR i EQUAL last)
        set(out "${dir}/${target}_${index}.cpp")
        file(CONFIGURE OUTPUT "${out}" CONTENT "// Generated: a batch of ${target}'s sources. Do not edit.\n${content}")
        list(APPEND unity_files "${out}")
        math(EXPR index "${index} + 1")
        set(n 0)
        set(content "")
      endif()
    endforeach()
  endforeach()
  set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${unity_files})
  # GCC takes a source included by a batch for a header and warns about its
  # classes that use anonymous-namespace types; in the source itself that is fine.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
