# Header-only code that each target package compiles for itself (the
# behaviour family and the shared checks), and its tests' helpers.
function(kx_target_common pkg)
  target_include_directories(${pkg} PRIVATE "${CMAKE_CURRENT_LIST_DIR}/../common")
  if(TARGET ${pkg}_tests)
    target_include_directories(${pkg}_tests PRIVATE "${CMAKE_CURRENT_LIST_DIR}/../common" "${CMAKE_CURRENT_LIST_DIR}/../common/tests")
  endif()
endfunction()
