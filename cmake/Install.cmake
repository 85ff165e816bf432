# `cmake --install`: the programs in bin; the style sheets and the demo data in share/runscope
# (where the programs look for them, relative to their own folder); on Linux also the desktop
# entry, the AppStream metadata, the icons, the manual pages and the bash completion.

set(RUNSCOPE_RELEASE_DATE 2026-12-14)                       # of PROJECT_VERSION
set(RUNSCOPE_RELEASE_RFC2822 "Mon, 14 Dec 2026 12:00:00 +0000") # the same day, for the changelog
set(dist ${PROJECT_SOURCE_DIR}/dist)

install(TARGETS runscope-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET runscope)
  install(TARGETS runscope RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/src/views/vireolc-batch.xsl ${PROJECT_SOURCE_DIR}/src/views/vireolc-configdump.xsl
        DESTINATION ${RUNSCOPE_INSTALL_DATADIR})
# The demo run and archive the build generates (tools/CMakeLists.txt).
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/demo/ DESTINATION ${RUNSCOPE_INSTALL_DATADIR}/demo
        PATTERN "*.stamp" EXCLUDE)

if(UNIX AND NOT APPLE)
  set(app_id com.corvane.Runscope)
  install(FILES ${dist}/linux/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${dist}/linux/${app_id}.metainfo.xml.in ${CMAKE_BINARY_DIR}/dist/${app_id}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/dist/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${dist}/icons/runscope.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${dist}/icons/runscope-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME runscope.png)
  endforeach()
  install(FILES ${dist}/completion/runscope-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME runscope-cli)

  # Manual pages made by help2man from the programs' own --help and --version texts, so the
  # page and the help never differ; compressed as Debian wants them.
  find_program(RUNSCOPE_HELP2MAN help2man)
  find_program(RUNSCOPE_GZIP gzip)
  if(RUNSCOPE_HELP2MAN AND RUNSCOPE_GZIP)
    set(man_dir ${CMAKE_BINARY_DIR}/man)
    file(MAKE_DIRECTORY ${man_dir})
    set(man_pages)
    set(name_runscope "viewer for the run logs of the VIREO-LC liquid-chromatography instrument")
    set(name_runscope-cli "the run-log viewer's core without windows: load, open, page, render")
    foreach(program runscope runscope-cli)
      if(NOT TARGET ${program})
        continue()
      endif()
      add_custom_command(
        OUTPUT ${man_dir}/${program}.1.gz
        COMMAND ${RUNSCOPE_HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${name_${program}}
                --output=${man_dir}/${program}.1 $<TARGET_FILE:${program}>
        COMMAND ${RUNSCOPE_GZIP} -9nf ${man_dir}/${program}.1
        DEPENDS ${program}
        COMMENT "Writing the manual page ${program}(1)"
        VERBATIM)
      list(APPEND man_pages ${man_dir}/${program}.1.gz)
    endforeach()
    add_custom_target(runscope_man ALL DEPENDS ${man_pages})
    install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    message(STATUS "help2man or gzip not found: no manual pages")
  endif()
endif()
