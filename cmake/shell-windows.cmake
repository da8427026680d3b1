# The Windows window (WebView2 in a Win32 window) and, when the build
# machine's embedding tool and the built interface are given, the
# application itself with its icon and manifest.
#   KORVEL_EMBARQUER  the build machine's korvel-embarquer (Linux build folder)
set(KORVEL_EMBARQUER "" CACHE FILEPATH "korvel-embarquer of the Linux build, to embed the interface")

set(KORVEL_PONT_WEBVIEW2 ${CMAKE_SOURCE_DIR}/host/src/shell/webview2/pont.js)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORVEL_PONT_WEBVIEW2})
file(READ ${KORVEL_PONT_WEBVIEW2} KORVEL_PONT_JS)
configure_file(${CMAKE_SOURCE_DIR}/cmake/script_pont_webview2.cpp.in ${GEN}/script_pont_webview2.cpp @ONLY)

add_library(korvel_shell_windows STATIC
  ${CMAKE_SOURCE_DIR}/host/src/shell/file_travaux.cpp
  ${CMAKE_SOURCE_DIR}/host/src/shell/webview2/chargeur.cpp
  ${CMAKE_SOURCE_DIR}/host/src/shell/webview2/shell_webview2.cpp
  ${GEN}/script_pont_webview2.cpp)
target_link_libraries(korvel_shell_windows PUBLIC korvel_host shlwapi user32 ole32 advapi32)

if(KORVEL_EMBARQUER)
  add_custom_command(
    OUTPUT ${GEN}/ressources_embarquees.cpp
    COMMAND ${KORVEL_EMBARQUER} ${CMAKE_SOURCE_DIR}/dist ${GEN}/ressources_embarquees.cpp table_embarquee
    DEPENDS ${CMAKE_SOURCE_DIR}/dist/index.html ${KORVEL_EMBARQUER}
    COMMENT "Compression de l'interface"
    VERBATIM)
  add_library(korvel_interface STATIC ${GEN}/ressources_embarquees.cpp)
  target_link_libraries(korvel_interface PUBLIC korvel_host)

  # The icon: the interface's 256-pixel PNG in an .ico container.
  add_custom_command(
    OUTPUT ${GEN}/korvel-vestora.ico
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/windows-icone ${CMAKE_SOURCE_DIR}/ui/public/icon-256.png ${GEN}/korvel-vestora.ico
    DEPENDS ${CMAKE_SOURCE_DIR}/ui/public/icon-256.png ${CMAKE_SOURCE_DIR}/scripts/windows-icone
    VERBATIM)
  set(KORVEL_MANIFESTE ${CMAKE_SOURCE_DIR}/host/src/shell/webview2/korvel-vestora.manifest)
  set(KORVEL_ICONE ${GEN}/korvel-vestora.ico)
  string(REPLACE "." "," KORVEL_VERSION_RC "${PROJECT_VERSION}.0")
  configure_file(${CMAKE_SOURCE_DIR}/host/src/shell/webview2/korvel-vestora.rc.in ${GEN}/korvel-vestora.rc @ONLY)
  set_source_files_properties(${GEN}/korvel-vestora.rc PROPERTIES OBJECT_DEPENDS "${GEN}/korvel-vestora.ico;${KORVEL_MANIFESTE}")

  # GUI subsystem: no console window opens beside the application.
  add_executable(korvel-vestora WIN32 ${CMAKE_SOURCE_DIR}/host/src/main.cpp ${GEN}/korvel-vestora.rc)
  target_link_libraries(korvel-vestora PRIVATE korvel_shell_windows korvel_interface korvel_host)
endif()
