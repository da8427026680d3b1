# The host's libraries for the Windows build, made from what Debian ships:
# Debian has no mingw builds of Boost, Brotli or GoogleTest. Each is compiled
# once into the build folder and rebuilt only when its sources change.
#   KORVEL_BROTLI_SOURCE  Brotli's unpacked source (scripts/windows-deps)
enable_language(C)

set(KORVEL_BROTLI_SOURCE "" CACHE PATH "Brotli source folder (scripts/windows-deps)")
if(NOT EXISTS "${KORVEL_BROTLI_SOURCE}/c/dec/decode.c")
  message(FATAL_ERROR "Source de Brotli introuvable : lancer scripts/windows-deps et passer -DKORVEL_BROTLI_SOURCE")
endif()

# Boost and Asio are Debian's headers; a folder holding just them keeps the
# rest of the build machine's /usr/include out of the Windows build.
set(KORVEL_ENTETES_HOTE ${CMAKE_BINARY_DIR}/entetes-hote)
file(MAKE_DIRECTORY ${KORVEL_ENTETES_HOTE})
foreach(entete boost asio asio.hpp)
  file(CREATE_LINK /usr/include/${entete} ${KORVEL_ENTETES_HOTE}/${entete} SYMBOLIC)
endforeach()

# Windows 10 and later; Asio and the system headers read this. Lean headers
# keep the old winsock.h out, which would clash with Asio's winsock2.h.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)

# Boost.JSON compiled once from its header-only source.
# Written only when its text changes, so a reconfigure does not rebuild it.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/boost_json_src.cpp CONTENT "#include <boost/json/src.hpp>\n")
add_library(korvel_boost_json STATIC ${CMAKE_BINARY_DIR}/boost_json_src.cpp)
target_include_directories(korvel_boost_json SYSTEM PUBLIC ${KORVEL_ENTETES_HOTE})
target_compile_definitions(korvel_boost_json PUBLIC BOOST_JSON_NO_LIB BOOST_ALL_NO_LIB)
add_library(Boost::json ALIAS korvel_boost_json)

# Brotli's decoder and encoder (the tests compress their own small tables).
file(GLOB KORVEL_BROTLI_C ${KORVEL_BROTLI_SOURCE}/c/common/*.c ${KORVEL_BROTLI_SOURCE}/c/dec/*.c)
file(GLOB KORVEL_BROTLI_ENC ${KORVEL_BROTLI_SOURCE}/c/enc/*.c)
add_library(korvel_brotli STATIC ${KORVEL_BROTLI_C} ${KORVEL_BROTLI_ENC})
target_include_directories(korvel_brotli SYSTEM PUBLIC ${KORVEL_BROTLI_SOURCE}/c/include)
target_compile_options(korvel_brotli PRIVATE -O2 -w)
# Only the tests compress, a few small tables: the encoder, most of Brotli's
# code, builds faster unoptimised and is never linked into the application.
set_source_files_properties(${KORVEL_BROTLI_ENC} PROPERTIES COMPILE_OPTIONS -O1)
add_library(PkgConfig::BROTLI ALIAS korvel_brotli)

# GoogleTest from Debian's source copy.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
# It names its targets GTest::gtest and GTest::gtest_main itself.
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Test-only code: building it quickly counts more than its speed.
target_compile_options(gtest PRIVATE -O1)
target_compile_options(gtest_main PRIVATE -O1)

# The system libraries the platform layer calls: sockets, random bytes,
# known folders and the shell's opener.
set(KORVEL_BIBLIOTHEQUES_WINDOWS ws2_32 mswsock bcrypt shell32 ole32 uuid)
