# Windows-only parts of the host tests: checks of the platform layer that
# need a second program (the opener, inherited handles), and a check that
# the executables need only the DLLs every Windows has.
file(GLOB KORVEL_TESTS_WINDOWS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/tests/windows/*_test.cpp)
target_sources(korvel_tests PRIVATE ${KORVEL_TESTS_WINDOWS})

# The program the tests start: it reports what it was given and inherited.
add_executable(korvel_aide_windows ${CMAKE_SOURCE_DIR}/host/tests/windows/aide_windows.cpp)
target_link_options(korvel_aide_windows PRIVATE -municode)
add_dependencies(korvel_tests korvel_aide_windows)
target_compile_definitions(korvel_tests PRIVATE KORVEL_AIDE_WINDOWS="$<TARGET_FILE_NAME:korvel_aide_windows>")

find_program(KORVEL_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
add_test(NAME WindowsExecutables.SeulementDesDllSysteme
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${KORVEL_OBJDUMP}
                 -DEXECUTABLES=$<TARGET_FILE:korvel_tests>;$<TARGET_FILE:korvel_aide_windows>
                 -P ${CMAKE_SOURCE_DIR}/cmake/dll-systeme.cmake)
