# Windows: the Qt run-time (DLLs, the platform and style plug-ins, the SQL drivers) is placed
# beside the installed programs by windeployqt, and CPack makes an NSIS installer with a
# Start-menu entry. Built with the "msvc" preset (CMakePresets.json) and the vcpkg manifest
# (vcpkg.json); the other DLLs (zlib, minizip, OpenSSL, libssh, libxslt, libxml2,
# qtkeychain) are copied by vcpkg's applocal step into the build folder and installed from it.

find_program(RUNSCOPE_WINDEPLOYQT windeployqt HINTS ${Qt6_DIR}/../../../tools/Qt6/bin ${Qt6_DIR}/../../../bin)
if(RUNSCOPE_WINDEPLOYQT)
  install(CODE "
    execute_process(COMMAND \"${RUNSCOPE_WINDEPLOYQT}\" --release --no-translations --no-compiler-runtime
                            --dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
                            \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/runscope.exe\"
                            \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/runscope-cli.exe\"
                    COMMAND_ERROR_IS_FATAL ANY)")
else()
  message(WARNING "windeployqt not found: the installer would lack the Qt run-time")
endif()
# The DLLs vcpkg copied beside the programs in the build folder.
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/ DESTINATION ${CMAKE_INSTALL_BINDIR}
        FILES_MATCHING PATTERN "*.dll" PATTERN "demo" EXCLUDE PATTERN "temp" EXCLUDE)
set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
include(InstallRequiredSystemLibraries) # the MSVC run-time

set(CPACK_GENERATOR NSIS)
set(CPACK_NSIS_DISPLAY_NAME Runscope)
set(CPACK_NSIS_PACKAGE_NAME Runscope)
set(CPACK_NSIS_INSTALLED_ICON_NAME bin\\\\runscope.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/dist/windows/runscope.ico)
set(CPACK_NSIS_URL_INFO_ABOUT ${CPACK_PACKAGE_HOMEPAGE_URL})
set(CPACK_NSIS_CONTACT ${CPACK_PACKAGE_CONTACT})
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_PACKAGE_EXECUTABLES runscope Runscope)
set(CPACK_CREATE_DESKTOP_LINKS runscope)
