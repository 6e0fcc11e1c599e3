# CTest entries of the Windows build (native build side): one test configures and builds the
# cross build in <build>/win32, the others run its tests under wine, one area each.
set(OSTRELO_WIN32_BUILD_DIR ${CMAKE_BINARY_DIR}/win32)
set(OSTRELO_WINE_TEST ${CMAKE_CURRENT_LIST_DIR}/wine_test.sh)

add_test(NAME win32.cross_build COMMAND bash ${OSTRELO_WINE_TEST} build ${CMAKE_SOURCE_DIR} ${OSTRELO_WIN32_BUILD_DIR})
set_tests_properties(win32.cross_build PROPERTIES FIXTURES_SETUP win32_build SKIP_RETURN_CODE 77 TIMEOUT 1800)

set(OSTRELO_WINE_AREAS
  "text|WideText.*:CommandLine.*:ProgramSearch.*:Table/KillRule.*:ErrorText.*"
  "root_search|Layouts/*:StartUp.*"
  "interpreter|ProfileFolder.*:Candidates/*:InterpreterChoice.*"
  "server_launch|ProjectWithServer.*:ProgramLookup.*"
  "log_file|LogFile.*"
  "peer_check|SocketOwners.*:Waiter.*:ParentProcess.*"
  "resources|ProgramResources.*"
  "threads|Threads.*"
)
foreach(area IN LISTS OSTRELO_WINE_AREAS)
  string(REPLACE "|" ";" parts "${area}")
  list(GET parts 0 name)
  list(GET parts 1 filter)
  add_test(NAME win32.${name} COMMAND bash ${OSTRELO_WINE_TEST} run ${OSTRELO_WIN32_BUILD_DIR} ${filter})
  # They share one wine prefix and drive mapping; the peer check's listeners share the
  # loopback with the native tests that list a port's listeners.
  set(locks wine_prefix)
  if(name STREQUAL "peer_check")
    list(APPEND locks loopback_ports)
  endif()
  set_tests_properties(win32.${name} PROPERTIES FIXTURES_REQUIRED win32_build SKIP_RETURN_CODE 77
                       RESOURCE_LOCK "${locks}" TIMEOUT 900)
endforeach()
