# What `make install` and the Debian package put on the system (GNU layout):
# the program, its desktop entry, the hicolor icons and the AppStream data.
include(GNUInstallDirs)

install(TARGETS brindlex-vellumory RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The entry's Exec line names the installed program. It is written at install
# time, not at configure time, because `cmake --install --prefix` and CPack
# choose the prefix after configuration.
install(CODE "
  set(brindlex_entry_template [[${PROJECT_SOURCE_DIR}/packaging/linux/brindlex-quorvy.desktop.in]])
  set(brindlex_entry_staging [[${PROJECT_BINARY_DIR}/packaging]])
  set(brindlex_bindir [[${CMAKE_INSTALL_BINDIR}]])
  set(brindlex_datadir [[${CMAKE_INSTALL_DATADIR}]])
  include([[${CMAKE_CURRENT_LIST_DIR}/InstallDesktopEntry.cmake]])
")

foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME brindlex-quorvy.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/icons/brindlex-vellumory.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME brindlex-quorvy.svg)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/com.brindlex.vellumory.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
