# Lints every view under SOURCE_DIR with qmllint against the program's own QML modules and fails
# on any warning qmllint reports for them, printing each. The warnings are counted in qmllint's
# JSON report: its exit code tells neither how many there are nor where.
#
# No category is switched off: the few false positives of this Qt are silenced line by line in
# the views, each with its reason. Each category that warns by default is named here at that
# level, so that no settings file can lower it (qmllint's --ignore-settings also drops the import
# paths in this Qt).
#
# Expects QMLLINT, SOURCE_DIR, IMPORT_PATHS (a list), RESOURCE_DIR (the build's .qrc files, so
# that qmllint maps each view to its module) and REPORT (where the JSON report goes).
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE views RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.qml)
list(SORT views)
list(LENGTH views view_count)
if(view_count EQUAL 0)
  message(FATAL_ERROR "no view found under ${SOURCE_DIR}")
endif()

set(arguments --bare)
foreach(category IN ITEMS alias deferred-property-id deprecated import inheritance-cycle plugin property
                          required signal type unqualified with)
  list(APPEND arguments --${category} warning)
endforeach()
foreach(path IN LISTS IMPORT_PATHS)
  list(APPEND arguments -I ${path})
endforeach()
file(GLOB resources ${RESOURCE_DIR}/*.qrc)
foreach(resource IN LISTS resources)
  list(APPEND arguments --resource ${resource})
endforeach()

file(REMOVE ${REPORT})
execute_process(COMMAND ${QMLLINT} ${arguments} --json ${REPORT} ${views}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT EXISTS ${REPORT})
  message(FATAL_ERROR "qmllint wrote no report (exit ${status}):\n${output}")
endif()
file(READ ${REPORT} report)

string(JSON file_count LENGTH "${report}" files)
if(NOT file_count EQUAL view_count)
  message(FATAL_ERROR "qmllint reported on ${file_count} of ${view_count} views:\n${output}")
endif()

set(warnings 0)
set(listing "")
math(EXPR last_file "${file_count} - 1")
foreach(f RANGE ${last_file})
  # Each lookup parses the text it is given: one view's part at a time keeps that short.
  string(JSON view GET "${report}" files ${f})
  string(JSON name GET "${view}" filename)
  cmake_path(RELATIVE_PATH name BASE_DIRECTORY ${SOURCE_DIR})
  string(JSON entries GET "${view}" warnings)
  string(JSON entry_count LENGTH "${entries}")
  if(entry_count EQUAL 0)
    continue()
  endif()
  # This Qt reports what went wrong inside an imported module without a line, so a directive
  # before the import silences only the import's own message: a "qmllint disable import" right
  # above an import covers the details too. Only an ambiguous type is taken so, the one false
  # positive of that kind (Debian's QtQuick.Pdf lists its style variants as types of their own).
  file(READ ${SOURCE_DIR}/${name} source)
  string(REGEX MATCH "// qmllint disable import\nimport [A-Za-z.]+" import_disabled "${source}")
  math(EXPR last_entry "${entry_count} - 1")
  foreach(w RANGE ${last_entry})
    string(JSON entry GET "${entries}" ${w})
    string(JSON type GET "${entry}" type)
    if(NOT type MATCHES "^(warning|critical)$")
      continue()
    endif()
    string(JSON message GET "${entry}" message)
    string(JSON line ERROR_VARIABLE no_line GET "${entry}" line)
    string(JSON column ERROR_VARIABLE no_column GET "${entry}" column)
    if(no_line AND import_disabled AND message MATCHES "^Ambiguous type detected\\.")
      message(STATUS "src/${name}: silenced with its import: ${message}")
      continue()
    endif()
    if(no_line)
      set(where "src/${name}")
    else()
      set(where "src/${name}:${line}:${column}")
    endif()
    string(APPEND listing "${where}: ${type}: ${message}\n")
    math(EXPR warnings "${warnings} + 1")
  endforeach()
endforeach()

if(warnings GREATER 0)
  # Unformatted, one warning a line, before the error that ends the test.
  message(NOTICE "${listing}")
  message(FATAL_ERROR "qmllint: ${warnings} warning(s) in ${view_count} views")
endif()
message(STATUS "qmllint: ${view_count} views, no warning")
