# Run by `cmake --install` (and CPack) on Windows, after qiro.exe is installed; the variables come
# from windows.cmake.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "deploy: ${ARGN} failed (${status})")
  endif()
endfunction()

# Qt: libraries, plugins (the platform, TLS and image plugins) and the QML modules the views
# import, found from the views' sources. Qt's own translations stay: its standard controls speak
# the window's language.
run("${QIRO_WINDEPLOYQT}" --release --no-compiler-runtime --qmldir "${QIRO_QML_SOURCE_DIR}"
    --dir "${prefix}" "${prefix}/qiro.exe")

# The other libraries the program links (QtKeychain, QCoro, whatever else is a DLL).
foreach(dll IN LISTS QIRO_RUNTIME_DLLS)
  file(INSTALL "${dll}" DESTINATION "${prefix}")
endforeach()

# libVLC, its plugins, and the plugins' cache, without which libVLC reads every plugin at each
# start.
file(INSTALL "${QIRO_VLC_DIR}/libvlc.dll" "${QIRO_VLC_DIR}/libvlccore.dll" DESTINATION "${prefix}")
file(REMOVE_RECURSE "${prefix}/plugins")
file(INSTALL "${QIRO_VLC_DIR}/plugins" DESTINATION "${prefix}" PATTERN "plugins.dat" EXCLUDE)
run("${QIRO_VLC_CACHE_GEN}" "${prefix}/plugins")
if(NOT EXISTS "${prefix}/plugins/plugins.dat")
  message(FATAL_ERROR "deploy: vlc-cache-gen made no ${prefix}/plugins/plugins.dat")
endif()

# Every QML module qmlimportscanner finds is deployed.
run("${CMAKE_COMMAND}" -DQMLIMPORTSCANNER=${QIRO_QMLIMPORTSCANNER} -DQML_SOURCE_DIR=${QIRO_QML_SOURCE_DIR}
    -DSCAN_IMPORT_PATH=${QIRO_QT_QML_DIR} -DDEPLOYED_QML_DIR=${prefix}/qml
    -P ${QIRO_QML_CHECK})
