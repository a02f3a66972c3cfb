# Run-path checks for -P scripts. The dynamic loader reads an empty run-path
# element, and any element that is neither absolute nor $ORIGIN-based, as a
# folder relative to the current directory: a program would then load a
# library planted wherever it is started from.

# qm_check_run_paths(<readelf> <file>...): stops the script, naming every
# file and element at fault, unless each element of every file's RPATH and
# RUNPATH is absolute or starts with $ORIGIN.
function(qm_check_run_paths readelf)
  if(NOT ARGN)
    message(FATAL_ERROR "no binaries to check")
  endif()
  set(ENV{LC_ALL} C)
  set(faults "")
  foreach(file IN LISTS ARGN)
    execute_process(COMMAND ${readelf} -d --wide "${file}"
      RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
      string(APPEND faults "\n  ${file}: ${readelf} failed (${result}): ${err}")
      continue()
    endif()
    string(REGEX MATCHALL "\\((RPATH|RUNPATH)\\)[^\n]*" entries "${out}")
    foreach(entry IN LISTS entries)
      if(NOT entry MATCHES "^\\(([A-Z]+)\\)[^[]*\\[([^\n]*)\\]$")
        string(APPEND faults "\n  ${file}: unreadable entry '${entry}'")
        continue()
      endif()
      set(kind ${CMAKE_MATCH_1})
      set(path "${CMAKE_MATCH_2}")
      string(REPLACE ":" ";" elements "${path}")
      set(bad "")
      foreach(element IN LISTS elements)
        if(NOT element MATCHES "^(/|\\$ORIGIN(/|$)|\\$\\{ORIGIN\\}(/|$))")
          list(APPEND bad "'${element}'")
        endif()
      endforeach()
      if(bad)
        list(REMOVE_DUPLICATES bad)
        list(JOIN bad ", " bad)
        string(APPEND faults "\n  ${file}: ${kind} '${path}' holds ${bad}")
      endif()
    endforeach()
  endforeach()
  if(faults)
    message(FATAL_ERROR "run-path elements relative to the current directory:${faults}")
  endif()
  list(LENGTH ARGN count)
  message(STATUS "${count} binaries checked, every run-path element absolute or $ORIGIN-based")
endfunction()
