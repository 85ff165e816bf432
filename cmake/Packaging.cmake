# Packages made by CPack from the install rules (cmake/Install.cmake):
#   Linux: a Debian package, `cpack --config build/CPackConfig.cmake` (scripts/gates/package.sh);
#   Windows: an NSIS installer with the Qt run-time beside the programs (windeployqt).

set(CPACK_PACKAGE_NAME runscope)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_CONTACT "Corvane Runscope Team <runscope@corvane.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL https://www.corvane.com/runscope/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for the run logs of the VIREO-LC chromatography instrument")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Runscope)
set(CPACK_STRIP_FILES ON)
# What a package holds, built on its own (`--target runscope_installed`): packing builds nothing
# else, so a package does not wait for the tests to be built.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

if(UNIX AND NOT APPLE)
  # What a Debian package carries besides the program: its copyright and its changelog.
  set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
  configure_file(${PROJECT_SOURCE_DIR}/dist/debian/changelog.in ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
    COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/dist/changelog
    DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog
    VERBATIM)
  add_custom_target(runscope_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog.gz)
  install(FILES ${PROJECT_SOURCE_DIR}/dist/debian/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/runscope)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # Depends: computed from the linked libraries.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Optional at run time: a browser for the pages, a Secret Service for stored passwords,
  # xdg-open for handing pages and links to the desktop.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "chromium | firefox-esr | www-browser, gnome-keyring | keepassxc | kwalletmanager, xdg-utils")
  # The synopsis line comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the body.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Runscope shows what the VIREO-LC liquid-chromatography instrument logged
during a run: pump pressures, flows, temperatures and the job timeline on one
time axis, with zoom, labels, the area under a curve and several runs overlaid.
It reads run folders and zip archives of them, downloads archives from the
support server over SFTP and shows the command and error logs as pages.
.
runscope-cli is the same core without windows, for batch use on servers.")
elseif(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsDeploy.cmake)
endif()

add_custom_target(runscope_installed)
foreach(part runscope runscope-cli runscope_demo runscope_man runscope_changelog)
  if(TARGET ${part})
    add_dependencies(runscope_installed ${part})
  endif()
endforeach()

include(CPack)
