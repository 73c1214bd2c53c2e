# Install rules and the Debian package. Everything goes under the install
# prefix: the programs, the shared data the first start copies into each
# user's program folder, and the desktop integration. Nothing is written
# outside the prefix, and the server's unit is installed but never enabled.
include(GNUInstallDirs)

# `cmake --install` and CPack install what is built; they never build, so a
# package is made from the tree the tests ran against.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(_share ${CMAKE_INSTALL_DATADIR}/orvex)
if(ORVEX_GUI)
  install(TARGETS orvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS orvex-headless orvex-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# What the program folder is filled from, as the component "programfolder":
# scripts/install-packs.sh installs this component alone and copies it into
# a program folder, so a build run in place gets what an installation gets.
install(FILES ${PROJECT_BINARY_DIR}/packs/Components.cpf ${PROJECT_BINARY_DIR}/packs/Sound.spf
        DESTINATION ${_share}/Components COMPONENT programfolder)
install(DIRECTORY ${ORVEX_SHARE_DIR}/orvex/ DESTINATION ${_share} COMPONENT programfolder)
install(FILES ${ORVEX_DEMO_PACKAGES} DESTINATION ${_share}/Libraries/Layouts
        COMPONENT programfolder)
install(FILES ${ORVEX_DEMO_ROMS} DESTINATION ${_share}/Libraries/ROMs COMPONENT programfolder)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/${ORVEX_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(ORVEX_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_CURRENT_LIST_DIR}/${ORVEX_APP_ID}.metainfo.xml
               ${PROJECT_BINARY_DIR}/packaging/${ORVEX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${ORVEX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${ORVEX_SHARE_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The unit names the server by its installed path, known only at install
# time (CPack installs under /usr, scripts/install.sh under its prefix).
install(CODE "
  file(READ \"${CMAKE_CURRENT_LIST_DIR}/orvex-server.service.in\" _unit)
  string(REPLACE \"@BINDIR@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\" _unit \"\${_unit}\")
  file(WRITE \"${PROJECT_BINARY_DIR}/packaging/orvex-server.service\" \"\${_unit}\")
")
install(FILES ${PROJECT_BINARY_DIR}/packaging/orvex-server.service
        DESTINATION lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvex)
set(CPACK_PACKAGE_VENDOR "The Orvex developers")
set(CPACK_PACKAGE_CONTACT "The Orvex developers <orvex@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "emulator of UK arcade and pub fruit machines")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvex runs a fruit machine's own program ROMs on emulated 6809, 6800 and HD6303Y processors and draws the machine's front panel from a layout. The package holds the program, its online server (with a systemd unit that is not enabled), the headless runner, the pack tool, the component and sound packs and the demo machines.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from the libraries the programs actually link, and names
# the keyring library outright: "Save" of the launcher's password needs it.
# The keyring itself is a desktop service the user may have from any maker.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsecret-1-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | org.freedesktop.secrets")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
