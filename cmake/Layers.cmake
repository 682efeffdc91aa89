# The folders of the game from the bottom up. A folder includes and links only itself and the
# folders before it; a test folder tests/<folder> includes the same, and the test helpers of those
# folders. tools/, bench/, fuzz/, tests/support, tests/tools and tests/e2e stand outside.
#
# Included by the top-level CMakeLists.txt for the list; run with -P it checks every include line:
#   cmake -DSOURCE_DIR=<tree> -DSTAMP=<file> -P Layers.cmake
set(SELV_LAYERS platform core render ui game screens app)

# Fails with every include of FILE that names a folder above LAYER; PREFIX is "" for the folder's own
# files and "tests/" for its tests.
function(selv_check_includes file layer prefix out)
  list(FIND SELV_LAYERS ${layer} _rank)
  file(STRINGS ${file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][A-Za-z_]+/")
  set(_found "")
  foreach(_line IN LISTS _lines)
    string(REGEX MATCH "[\"<]([A-Za-z_]+)/(([A-Za-z_]+)/)?" _m "${_line}")
    set(_to ${CMAKE_MATCH_1})
    if(_to STREQUAL "tests")
      if(NOT prefix STREQUAL "tests/" OR CMAKE_MATCH_3 STREQUAL "support")
        continue()
      endif()
      set(_to ${CMAKE_MATCH_3})
    endif()
    list(FIND SELV_LAYERS "${_to}" _to_rank)
    if(_to_rank GREATER _rank)
      string(STRIP "${_line}" _line)
      file(RELATIVE_PATH _rel ${SOURCE_DIR} ${file})
      list(APPEND _found "  ${_rel}: ${_line} (${prefix}${layer} is below ${_to})")
    endif()
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  set(_all "")
  foreach(_layer IN LISTS SELV_LAYERS)
    foreach(_prefix "" "tests/")
      file(GLOB_RECURSE _files ${SOURCE_DIR}/${_prefix}${_layer}/*.h ${SOURCE_DIR}/${_prefix}${_layer}/*.cpp)
      foreach(_f IN LISTS _files)
        selv_check_includes(${_f} ${_layer} "${_prefix}" _found)
        list(APPEND _all ${_found})
      endforeach()
    endforeach()
  endforeach()
  if(_all)
    string(REPLACE ";" "\n" _all "${_all}")
    string(REPLACE ";" " < " _order "${SELV_LAYERS}")
    message(FATAL_ERROR "Includes that run upward (${_order}):\n${_all}")
  endif()
  file(TOUCH ${STAMP})
endif()
