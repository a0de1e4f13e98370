# The Debian package: `cpack -G DEB` in the build folder after a build. Library dependencies
# come from dpkg-shlibdeps; what the programs start or load at run time is named here.

# The player is built by its own folder; it goes beside the designer when it is part of the build.
if(TARGET parvello-play)
    install(TARGETS parvello-play RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME parvello)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn screen captures and pictures into slide shows")
set(CPACK_PACKAGE_DESCRIPTION
    "Parvello waits in the notification area and turns screen captures, picture files, clipboard
pictures and scanned pages into slides with display times and labels. Slide shows are saved as
presentation files or self-running presentations, as PDF brochures, printed as contact sheets
or mailed. Parvello is also a picture editor.")
set(PARVELLO_PACKAGE_CONTACT "The Parvello developers <parvello@localhost>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_CONTACT ${PARVELLO_PACKAGE_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt draws on X11 through its platform plugin, and reads more picture formats through its image
# plugins; neither is linked, so shlibdeps cannot see them. Mail goes through xdg-email.
# DejaVu Sans: the Unicode font that PDF brochures embed for labels the standard font lacks.
# FFmpeg's libraries are opened only when a video is written (src/playback/video).
get_property(loaded_library_packages GLOBAL PROPERTY PARVELLO_LOADED_LIBRARY_PACKAGES)
list(JOIN loaded_library_packages ", " loaded_library_depends)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, xdg-utils, fonts-dejavu-core, ${loaded_library_depends}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, desktop-file-utils")
include(CPack)
