# The Debian package: `cpack -G DEB` in the build folder (or the "package"
# target) makes eterofon_<version>_<arch>.deb from what `cmake --install`
# lays out, installed under /usr. Its Depends come from dpkg-shlibdeps for
# every linked library, plus what the program loads at run time.

set(ETEROFON_PACKAGE_MAINTAINER "Zefirada <eterofon@zefirada.pl>" CACHE STRING
  "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME eterofon)
set(CPACK_PACKAGE_VENDOR "${ETEROFON_DEVELOPER_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${ETEROFON_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for the internet radio station Zefirada")
set(CPACK_PACKAGE_DESCRIPTION
  "Eterofon lives in the notification area of the desktop and plays the station's stream with a \
live spectrum and the current title. It shows what is on now and next from the station's schedule, \
reminds of live programmes, starts playback at marked programmes and announces new podcast episodes.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ETEROFON_AdresStronyProgramu}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by Qt at run time, so no linked library names it: the X11 and
# offscreen platform plugins.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The audio engine loads FFmpeg itself when a stream first needs it, so no
# linked library names it either: its packages are named after the major
# versions the engine was built against (libavformat brings libavcodec and
# libavutil along).
pkg_check_modules(ETEROFON_LOADED_FFMPEG REQUIRED libavformat libswresample)
foreach(library libavformat libswresample)
  string(REGEX MATCH "^[0-9]+" major "${ETEROFON_LOADED_FFMPEG_${library}_VERSION}")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${library}${major}")
endforeach()
# A sound server, the desktop's opener for links, Wayland and the fonts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, xdg-utils, qt6-wayland, fonts-dejavu-core")

include(CPack)
