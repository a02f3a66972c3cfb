# The build tree's run-path test: checks every binary named in LIST (one path
# a line, written at configure time from the build's targets).
#   cmake -DREADELF=... -DLIST=... -P check_run_paths.cmake
include(${CMAKE_CURRENT_LIST_DIR}/run_paths.cmake)

file(STRINGS ${LIST} binaries)
foreach(binary IN LISTS binaries)
  if(NOT EXISTS ${binary})
    message(FATAL_ERROR "${binary} is not built; build everything before testing")
  endif()
endforeach()
qm_check_run_paths(${READELF} ${binaries})
