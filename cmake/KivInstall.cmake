# `cmake --install`: the programs, and the desktop entry, MIME type and icons in their
# freedesktop places below the prefix.
include(GNUInstallDirs)

foreach(program kiv kiv-tool kiv-dbreader)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(desktop_dir ${CMAKE_SOURCE_DIR}/resources/desktop)
install(FILES ${desktop_dir}/kiv.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/kiv-book.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

set(hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/kiv.svg DESTINATION ${hicolor}/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/book-0.svg DESTINATION ${hicolor}/scalable/mimetypes
        RENAME application-x-kiv-book.svg)
if(TARGET kiv_desktop_icons)
  foreach(size ${KIV_ICON_SIZES})
    install(FILES ${CMAKE_BINARY_DIR}/desktop/icons/apps/${size}x${size}/kiv.png
            DESTINATION ${hicolor}/${size}x${size}/apps)
    install(FILES ${CMAKE_BINARY_DIR}/desktop/icons/mimetypes/${size}x${size}/application-x-kiv-book.png
            DESTINATION ${hicolor}/${size}x${size}/mimetypes)
  endforeach()
endif()

# The desktop reads its caches only when they are rebuilt; a staged install (DESTDIR) leaves that
# to the package manager.
install(CODE [[
  if(NOT DEFINED ENV{DESTDIR} OR "$ENV{DESTDIR}" STREQUAL "")
    find_program(KIV_UPDATE_MIME update-mime-database)
    find_program(KIV_UPDATE_DESKTOP update-desktop-database)
    find_program(KIV_UPDATE_ICONS gtk-update-icon-cache)
    if(KIV_UPDATE_MIME)
      execute_process(COMMAND ${KIV_UPDATE_MIME} "${CMAKE_INSTALL_PREFIX}/share/mime")
    endif()
    if(KIV_UPDATE_DESKTOP)
      execute_process(COMMAND ${KIV_UPDATE_DESKTOP} "${CMAKE_INSTALL_PREFIX}/share/applications")
    endif()
    if(KIV_UPDATE_ICONS)
      execute_process(COMMAND ${KIV_UPDATE_ICONS} -f -t "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor")
    endif()
  endif()
]])
