cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
# Fails when a Windows executable imports a DLL that a bare Windows does not
# have (a forgotten libstdc++-6.dll or libwinpthread-1.dll, say).
#   cmake -DOBJDUMP=… -DEXECUTABLES="a.exe;b.exe" -P dll-systeme.cmake
set(systeme
  kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
  ws2_32.dll mswsock.dll bcrypt.dll msvcrt.dll ucrtbase.dll shlwapi.dll comctl32.dll
  version.dll dwmapi.dll uxtheme.dll shcore.dll)
set(erreurs "")
foreach(exe IN LISTS EXECUTABLES)
  execute_process(COMMAND ${OBJDUMP} -p ${exe} OUTPUT_VARIABLE sortie RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "objdump a échoué sur ${exe}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" noms "${sortie}")
  foreach(ligne IN LISTS noms)
    string(REPLACE "DLL Name: " "" dll "${ligne}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST systeme AND NOT dll MATCHES "^api-ms-win-")
      string(APPEND erreurs "  ${exe} : ${dll}\n")
    endif()
  endforeach()
endforeach()
if(erreurs)
  message(FATAL_ERROR "DLL hors système importées :\n${erreurs}")
endif()
message(STATUS "Seulement des DLL système")
