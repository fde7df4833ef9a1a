# The QML modules the program needs, as qmlimportscanner finds them in its views and, through
# them, in Qt's own modules, checked against what is deployed.
#
#   cmake -DQMLIMPORTSCANNER=… -DQML_SOURCE_DIR=src -DSCAN_IMPORT_PATH=<Qt's qml folder>
#         [-DDEPLOYED_QML_DIR=<the qml folder beside the executable>] [-DLIST_FILE=out.txt]
#         -P packaging/qml_deployment.cmake
#
# Fails when a module is found nowhere (unless a found module imports it as optional, as
# QtQuick.Controls does with the styles of other systems) or, given DEPLOYED_QML_DIR, when a
# module's qmldir is not deployed there. LIST_FILE receives each module's folder relative to the
# qml folder, one a line. The program's own modules (Qiro, Qiro.Core) are compiled into it.
cmake_minimum_required(VERSION 3.25)
foreach(required QMLIMPORTSCANNER QML_SOURCE_DIR SCAN_IMPORT_PATH)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "qml_deployment: ${required} is not set")
  endif()
endforeach()

execute_process(
  COMMAND "${QMLIMPORTSCANNER}" -rootPath "${QML_SOURCE_DIR}" -importPath "${SCAN_IMPORT_PATH}"
  OUTPUT_VARIABLE scan RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "qml_deployment: qmlimportscanner failed (${status}): ${errors}")
endif()

string(JSON count LENGTH "${scan}")
set(found)
set(unplaced)
set(optional)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON type ERROR_VARIABLE none GET "${scan}" ${index} type)
    string(JSON name ERROR_VARIABLE none GET "${scan}" ${index} name)
    if(NOT type STREQUAL "module" OR name MATCHES "^Qiro(\\.|$)")
      continue()
    endif()
    string(JSON path ERROR_VARIABLE no_path GET "${scan}" ${index} path)
    if(no_path)
      list(APPEND unplaced "${name}")
      continue()
    endif()
    string(JSON relative GET "${scan}" ${index} relativePath)
    list(APPEND found "${relative}")
    if(EXISTS "${path}/qmldir")
      file(STRINGS "${path}/qmldir" imports REGEX "^optional import ")
      foreach(line IN LISTS imports)
        string(REGEX REPLACE "^optional import ([^ ]+).*$" "\\1" module "${line}")
        list(APPEND optional "${module}")
      endforeach()
    endif()
  endforeach()
endif()
list(REMOVE_DUPLICATES found)
list(SORT found)

set(faults)
foreach(name IN LISTS unplaced)
  if(NOT name IN_LIST optional)
    list(APPEND faults "${name} is imported but found in no import path (${SCAN_IMPORT_PATH})")
  endif()
endforeach()
if(DEFINED DEPLOYED_QML_DIR)
  foreach(relative IN LISTS found)
    if(NOT EXISTS "${DEPLOYED_QML_DIR}/${relative}/qmldir")
      list(APPEND faults "${relative} is not deployed (no ${DEPLOYED_QML_DIR}/${relative}/qmldir)")
    endif()
  endforeach()
endif()

if(DEFINED LIST_FILE)
  list(JOIN found "\n" lines)
  file(WRITE "${LIST_FILE}" "${lines}\n")
endif()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "qml_deployment:\n  ${text}")
endif()
list(LENGTH found modules)
message(STATUS "qml_deployment: ${modules} QML modules, all in place")
