# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
# Packages: a Debian package on Linux (cpack -G DEB), an installer on Windows.
set(CPACK_PACKAGE_NAME veltrane-log-player)
set(CPACK_PACKAGE_VENDOR "The Veltrane Log Player authors")
set(CPACK_PACKAGE_CONTACT "${VELTRANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "replay engine logs as text and bar gauges")
set(CPACK_PACKAGE_DESCRIPTION
    "The Veltrane Log Player replays the plain-text logs that an engine logger
writes during a drive, one record at a time: the time of the sample and
thirteen readings (speed, RPM, throttle, air flow, oxygen sensors, injection,
timing, idle air, temperatures, battery and air/fuel ratio), as text and as
thirteen upright bar gauges. It steps forward and back, plays the drive at its
own pace or fast in either direction, and saves a picture of the window as a
BMP file.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/" "/\\\\.git/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the Qt libraries; the platform plugins that draw the window are loaded at
# run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation | fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

if(WIN32)
    # Not yet tried: an NSIS installer of the program with its Qt libraries beside it.
    set(CPACK_GENERATOR NSIS)
    set(CPACK_NSIS_DISPLAY_NAME "Veltrane Log Player")
    set(CPACK_NSIS_PACKAGE_NAME "Veltrane Log Player")
    set(CPACK_PACKAGE_EXECUTABLES veltrane-log-player "Veltrane Log Player")
else()
    set(CPACK_GENERATOR DEB)
endif()

# Read by cpack when it packs: the time of every file in the package, unless the packager's
# SOURCE_DATE_EPOCH says another.
set(VELTRANE_CPACK_CONFIG ${CMAKE_BINARY_DIR}/VeltraneCPackConfig.cmake)
file(WRITE ${VELTRANE_CPACK_CONFIG}
    "if(\"\$ENV{SOURCE_DATE_EPOCH}\" STREQUAL \"\")\n"
    "    set(ENV{SOURCE_DATE_EPOCH} ${VELTRANE_RELEASE_EPOCH})\n"
    "endif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${VELTRANE_CPACK_CONFIG})
include(CPack)
