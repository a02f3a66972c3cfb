# Warnings and the floating-point rules every target shares.
#
# The noise and the shading results are compared bit for bit, so contraction
# into fused multiply-adds and any fast-math reassociation stay off everywhere.
add_compile_options(-Wall -Wextra -Wpedantic -ffp-contract=off -fno-fast-math)

# CI builds with warnings as errors; a developer's build only shows them.
option(QM_WERROR "Treat compiler warnings as errors" OFF)
if(QM_WERROR)
  add_compile_options(-Werror)
endif()

if(QM_SANITIZE)
  add_compile_options(-fsanitize=${QM_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${QM_SANITIZE})
  if(QM_SANITIZE MATCHES "address|undefined")
    add_compile_options(-fno-sanitize-recover=all)
    add_link_options(-fno-sanitize-recover=all)
  endif()
endif()

set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN;$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")

# qm_install_run_path(<target>...): an installed target is linked once, with
# the installed tree's run path, and its shared library is built into the
# build tree's own library folder, where that run path finds it as well (every
# installed program and module sits one folder below the build tree's top, as
# it does below the prefix). Left to itself CMake would pad the build tree's
# run path with empty elements, room to rewrite it in place at install, and
# the loader reads an empty element as the current directory.
function(qm_install_run_path)
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      set_target_properties(${target} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
    endif()
  endforeach()
endfunction()

# qm_export_only(<target> <version-script>): hidden visibility plus a linker
# version script, so the dynamic symbol table lists exactly our exports.
function(qm_export_only target script)
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${script})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
  # clang leaves the address and undefined-behaviour sanitizer runtimes out of
  # shared libraries (the executable brings them), so their symbols are
  # undefined there by design; every other build links with none undefined.
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND QM_SANITIZE MATCHES "address|undefined"))
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()

# qm_add_renderer_module(<target> <version-script> <source>...): a renderer's
# plug-in module, named without a "lib" prefix and linked against
# libqm_core.so. It sees the engine's headers but links nothing of the engine,
# exports only what the script names, and installs into the library folder.
function(qm_add_renderer_module target script)
  add_library(${target} MODULE ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_include_directories(${target} PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}
    $<TARGET_PROPERTY:qm_engine,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(${target} PRIVATE qm_core)
  qm_export_only(${target} ${script})
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  qm_install_run_path(${target})
endfunction()

# qm_add_gtest(<name> SOURCES ... LIBS ...): one GoogleTest executable
# registered with CTest test by test.
function(qm_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

if(QM_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QM_BUILD_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# qm_binaries(<out-var> <folder>): the programs, shared libraries and modules
# defined in the folder and in every folder below it.
function(qm_binaries out folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  set(found "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      list(APPEND found ${target})
    endif()
  endforeach()
  foreach(subfolder IN LISTS subfolders)
    qm_binaries(below ${subfolder})
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# qm_add_run_path_test(): a test that reads the run path of every binary the
# build makes; call it once every target is defined.
function(qm_add_run_path_test)
  qm_binaries(targets ${PROJECT_SOURCE_DIR})
  set(list_text "")
  foreach(target IN LISTS targets)
    string(APPEND list_text "$<TARGET_FILE:${target}>\n")
  endforeach()
  set(list_file ${PROJECT_BINARY_DIR}/run_path_binaries.txt)
  file(GENERATE OUTPUT ${list_file} CONTENT "${list_text}")
  add_test(NAME build_tree_run_paths
    COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} -DLIST=${list_file}
      -P ${PROJECT_SOURCE_DIR}/cmake/check_run_paths.cmake)
endfunction()
