# The bindings' shared header (common/OrnithBinding.h), compiled by each.
function(kx_binding_common pkg)
  target_include_directories(${pkg} PRIVATE "${CMAKE_CURRENT_LIST_DIR}/../common")
endfunction()
