# The Windows build's deployment and installer. `cmake --install` (and CPack) put beside
# qiro.exe: Qt's libraries, plugins and QML modules (windeployqt), the other libraries the
# program links, the MSVC runtime, libVLC with its plugins and their plugins.dat (made by
# vlc-cache-gen), and then check the deployed QML modules against qmlimportscanner.
# The installer is CPack's NSIS generator with our own template (NSIS.template.in here): CMake's
# own asks for administrator rights, and this one installs for the current user only.
find_program(QIRO_WINDEPLOYQT windeployqt HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)
find_program(QIRO_QMLIMPORTSCANNER_WINDOWS qmlimportscanner
  HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}" "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)
find_program(QIRO_VLC_CACHE_GEN vlc-cache-gen HINTS "${QIRO_VLC_DIR}" REQUIRED)
foreach(dll libvlc.dll libvlccore.dll)
  if(NOT EXISTS "${QIRO_VLC_DIR}/${dll}")
    message(FATAL_ERROR "QIRO_VLC_DIR (${QIRO_VLC_DIR}) has no ${dll}")
  endif()
endforeach()

# The C++ runtime beside the program: installing Microsoft's redistributable needs administrator
# rights, which a per-user installer does not have.
set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
include(InstallRequiredSystemLibraries)

install(CODE "
  set(QIRO_WINDEPLOYQT [[${QIRO_WINDEPLOYQT}]])
  set(QIRO_QMLIMPORTSCANNER [[${QIRO_QMLIMPORTSCANNER_WINDOWS}]])
  set(QIRO_QT_QML_DIR [[${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}]])
  set(QIRO_QML_SOURCE_DIR [[${PROJECT_SOURCE_DIR}/src]])
  set(QIRO_VLC_DIR [[${QIRO_VLC_DIR}]])
  set(QIRO_VLC_CACHE_GEN [[${QIRO_VLC_CACHE_GEN}]])
  set(QIRO_RUNTIME_DLLS [[$<TARGET_RUNTIME_DLLS:qiro>]])
  set(QIRO_QML_CHECK [[${QIRO_PACKAGING_DIR}/qml_deployment.cmake]])
")
install(SCRIPT ${QIRO_PACKAGING_DIR}/windows/deploy.cmake)

set(CPACK_GENERATOR NSIS)
list(PREPEND CPACK_MODULE_PATH ${QIRO_PACKAGING_DIR}/windows)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Qiro)
# The name the update record's address ends in.
set(CPACK_PACKAGE_FILE_NAME "QiroSetup-${QIRO_APP_VERSION}")
