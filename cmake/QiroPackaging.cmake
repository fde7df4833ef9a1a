# What `cmake --install` puts where, and CPack's description of the packages made from it: a
# .deb on Debian (packaging/linux), a per-user NSIS installer on Windows (packaging/windows).
include(GNUInstallDirs)

# The package is made from a build that built the program alone (the release preset's `qiro`
# target): installing must not first build every test and tool of the tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(QIRO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

set(CPACK_PACKAGE_NAME qiro)
set(CPACK_PACKAGE_VENDOR "Qiro")
set(CPACK_PACKAGE_CONTACT "Qiro <${QIRO_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Qiro online learning: courses, video lessons and worksheets")
set(CPACK_PACKAGE_DESCRIPTION
    "The desktop client of the Qiro online learning service: sign-in by phone or e-mail, the course\n"
    "catalogue, video lessons, PDF worksheets and subscriptions, in Arabic and English.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://qiro.sd")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Qiro")
set(CPACK_PACKAGE_FILE_NAME "qiro-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
# The fonts' licences travel with the program, which ships the fonts inside it.
file(GLOB QIRO_FONT_LICENCES ${PROJECT_SOURCE_DIR}/assets/fonts/*.txt ${PROJECT_SOURCE_DIR}/assets/fonts/README.md)

if(WIN32)
  install(TARGETS qiro RUNTIME DESTINATION .)
  install(FILES ${QIRO_FONT_LICENCES} DESTINATION licences)
  include(${QIRO_PACKAGING_DIR}/windows/windows.cmake)
else()
  install(TARGETS qiro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  include(${QIRO_PACKAGING_DIR}/linux/linux.cmake)
endif()

include(CPack)
