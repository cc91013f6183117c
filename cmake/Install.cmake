# Installing the game the way desktop software is installed: the executable in
# bin/, the assets in the prefix's data folder (found from the executable,
# see AssetRegistry::installedRoot), a desktop entry, an icon and a manual
# page; and a Debian package built from the same rules by CPack.
include(GNUInstallDirs)

install(TARGETS velmorra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velmorra/assets)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/velmorra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon is drawn by tools/MakeTextures.cpp with the other textures.
install(FILES ${CMAKE_SOURCE_DIR}/assets/textures/icons/velmorra.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(VELMORRA_MANPAGE ${CMAKE_BINARY_DIR}/velmorra.6)
add_custom_command(OUTPUT ${VELMORRA_MANPAGE}
  COMMAND ${CMAKE_COMMAND} -DVELMORRA=$<TARGET_FILE:velmorra> -DOUT=${VELMORRA_MANPAGE}
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  DEPENDS velmorra ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMENT "Writing the manual page from velmorra --help")
add_custom_target(velmorra_manpage ALL DEPENDS ${VELMORRA_MANPAGE})
install(FILES ${VELMORRA_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmorra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velmorra developers <velmorra@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A day of a mother who is also a police officer, in police and family mode")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# A player's copy carries no debug information.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The run-time libraries come from dpkg-shlibdeps, which reads the executable's
# own links; the font the window draws its text with is a file, not a link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
