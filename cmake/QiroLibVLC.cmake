# libVLC as the target Qiro::LibVLC. Debian describes it with pkg-config; on Windows it is the
# SDK inside VideoLAN's win64 archive (sdk/include, sdk/lib/libvlc.lib), which has no pkg-config
# file: QIRO_VLC_DIR names the extracted archive, whose libvlc.dll, libvlccore.dll and plugins/
# are also what the Windows build deploys beside the executable.
if(WIN32)
  set(QIRO_VLC_DIR "" CACHE PATH "The extracted VLC win64 archive (holds sdk/, plugins/, libvlc.dll)")
  find_path(QIRO_LIBVLC_INCLUDE_DIR vlc/vlc.h HINTS "${QIRO_VLC_DIR}/sdk/include" REQUIRED)
  find_library(QIRO_LIBVLC_LIBRARY NAMES libvlc HINTS "${QIRO_VLC_DIR}/sdk/lib" REQUIRED)
  add_library(Qiro::LibVLC UNKNOWN IMPORTED)
  set_target_properties(Qiro::LibVLC PROPERTIES
    IMPORTED_LOCATION "${QIRO_LIBVLC_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${QIRO_LIBVLC_INCLUDE_DIR}")
  if(MSVC)
    # libVLC's media callbacks return ssize_t, which MSVC's C library does not declare.
    set_property(TARGET Qiro::LibVLC APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS ssize_t=intptr_t)
  endif()
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBVLC REQUIRED IMPORTED_TARGET GLOBAL libvlc)
  add_library(Qiro::LibVLC ALIAS PkgConfig::LIBVLC)
endif()
