# The Debian package: the program, its desktop entry (which is also the handler of qiro: links,
# so the program leaves its own per-user registration out when it finds it), its icon and what
# it needs at run time.
install(FILES ${QIRO_PACKAGING_DIR}/linux/qiro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/images/logo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/512x512/apps RENAME qiro.png)
install(FILES ${QIRO_FONT_LICENCES} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The shared libraries the program links come from dpkg-shlibdeps; what it loads at run time is
# declared here: the QML modules of its views (tests/packaging/deb_package.sh compares them with
# what qmlimportscanner finds), libVLC's plugins, and the URL opener.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(QIRO_DEBIAN_RUNTIME_DEPENDS
  qml6-module-qtqml
  qml6-module-qtqml-models
  qml6-module-qtqml-workerscript
  qml6-module-qtquick
  qml6-module-qtquick-controls
  qml6-module-qtquick-templates
  qml6-module-qtquick-layouts
  qml6-module-qtquick-window
  qml6-module-qtquick-shapes
  qml6-module-qtquick-pdf
  qml6-module-qt-labs-animation
  vlc-plugin-base
  xdg-utils)
list(JOIN QIRO_DEBIAN_RUNTIME_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# The tokens go to the desktop's Secret Service where there is one (and stay in memory where not).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS gnome-keyring)
