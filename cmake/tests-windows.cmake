# Windows-only parts of the host tests: checks of the platform layer that
# need a second program (the opener, inherited handles), and a check that
# the executables need only the DLLs every Windows has.
file(GLOB KORVEL_TESTS_WINDOWS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/tests/windows/*_test.cpp)
target_sources(korvel_tests PRIVATE ${KORVEL_TESTS_WINDOWS})
# The test code itself builds faster unoptimised; the code under test keeps
# the application's flags.
target_compile_options(korvel_tests PRIVATE -O1)

# The program the tests start: it reports what it was given and inherited.
# It reads its command line with the application's own code.
add_executable(korvel_aide_windows ${CMAKE_SOURCE_DIR}/host/tests/windows/aide_windows.cpp
                                   ${CMAKE_SOURCE_DIR}/host/src/platform/arguments_windows.cpp)
target_include_directories(korvel_aide_windows PRIVATE ${CMAKE_SOURCE_DIR}/host/src)
target_link_libraries(korvel_aide_windows PRIVATE shell32)
target_link_options(korvel_aide_windows PRIVATE -municode)
add_dependencies(korvel_tests korvel_aide_windows)
target_compile_definitions(korvel_tests PRIVATE KORVEL_AIDE_WINDOWS="$<TARGET_FILE_NAME:korvel_aide_windows>")

# One argument: $<SEMICOLON> keeps the list from being split into several.
set(KORVEL_EXECUTABLES_WINDOWS
    "$<TARGET_FILE:korvel_tests>$<SEMICOLON>$<TARGET_FILE:korvel_aide_windows>$<SEMICOLON>$<TARGET_FILE:korvel_faux_webview2>")
if(TARGET korvel-vestora)
  string(APPEND KORVEL_EXECUTABLES_WINDOWS "$<SEMICOLON>$<TARGET_FILE:korvel-vestora>")
endif()
find_program(KORVEL_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
add_test(NAME WindowsExecutables.SeulementDesDllSysteme
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${KORVEL_OBJDUMP}
                 -DEXECUTABLES=${KORVEL_EXECUTABLES_WINDOWS}
                 -P ${CMAKE_SOURCE_DIR}/cmake/dll-systeme.cmake)

# A stand-in for the WebView2 Runtime's browser DLL: the window's tests
# install it where the runtime would be and let the shell drive it.
add_library(korvel_faux_webview2 SHARED ${CMAKE_SOURCE_DIR}/host/tests/windows/faux_webview2.cpp)
target_include_directories(korvel_faux_webview2 PRIVATE ${CMAKE_SOURCE_DIR}/host/src)
target_link_libraries(korvel_faux_webview2 PRIVATE ole32 shlwapi user32)
set_target_properties(korvel_faux_webview2 PROPERTIES PREFIX "" OUTPUT_NAME "faux_webview2")
target_link_options(korvel_faux_webview2 PRIVATE -static)
add_dependencies(korvel_tests korvel_faux_webview2)
target_link_libraries(korvel_tests PRIVATE korvel_shell_windows)
# On the window's test alone: the other test files keep their flags (and stay built).
set_source_files_properties(${CMAKE_SOURCE_DIR}/host/tests/windows/shell_webview2_test.cpp PROPERTIES
  COMPILE_DEFINITIONS KORVEL_FAUX_WEBVIEW2="$<TARGET_FILE_NAME:korvel_faux_webview2>")
