# The Windows build of the host, included from src/CMakeLists.txt in a mingw-w64 cross build.
# It has the host's logic and the program, but no window layer and no embedded page: the
# Windows web view (WebView2) has no SDK on this machine, and Brotli has no Windows build here.

# window/app.h needs nlohmann's JSON headers (header only, so the build machine's copy does);
# a folder of their own keeps the rest of the build machine's /usr/include out of the way.
find_path(OSTRELO_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT OSTRELO_NLOHMANN_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found (Debian package nlohmann-json3-dev)")
endif()
set(OSTRELO_SHIM_INCLUDE ${CMAKE_BINARY_DIR}/build-machine-headers)
file(MAKE_DIRECTORY ${OSTRELO_SHIM_INCLUDE})
file(CREATE_LINK ${OSTRELO_NLOHMANN_DIR}/nlohmann ${OSTRELO_SHIM_INCLUDE}/nlohmann SYMBOLIC)

add_library(ostrelo_supervisor STATIC ${OSTRELO_SUPERVISOR_SOURCES})
target_include_directories(ostrelo_supervisor PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_include_directories(ostrelo_supervisor SYSTEM PUBLIC ${OSTRELO_SHIM_INCLUDE})
target_link_libraries(ostrelo_supervisor PUBLIC ostrelo_platform)
target_compile_options(ostrelo_supervisor PRIVATE ${OSTRELO_WARNINGS})

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(OSTRELO_RESOURCE_DIR ${CMAKE_CURRENT_BINARY_DIR}/resources)
set(OSTRELO_APP_ICON ${OSTRELO_RESOURCE_DIR}/app_icon.ico)
add_custom_command(OUTPUT ${OSTRELO_APP_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${OSTRELO_RESOURCE_DIR}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/pick_icon_image.py
          ${CMAKE_SOURCE_DIR}/icons/icon.ico 32 32 ${OSTRELO_APP_ICON}
  DEPENDS ${CMAKE_SOURCE_DIR}/icons/icon.ico ${CMAKE_SOURCE_DIR}/cmake/pick_icon_image.py
  COMMENT "Taking the 32x32 image of the program icon")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/ostrelo.rc.in ${OSTRELO_RESOURCE_DIR}/ostrelo.rc @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/ostrelo.exe.manifest ${OSTRELO_RESOURCE_DIR}/ostrelo.exe.manifest COPYONLY)
set_source_files_properties(${OSTRELO_RESOURCE_DIR}/ostrelo.rc PROPERTIES
  OBJECT_DEPENDS "${OSTRELO_APP_ICON};${OSTRELO_RESOURCE_DIR}/ostrelo.exe.manifest")

# The program and the test programs go to one folder, where the tests find each other.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# A windowed program (GUI subsystem, wWinMain) with the default 1 MiB main-thread stack
# reserve; mingw's linker would otherwise reserve 2 MiB.
add_executable(ostrelo WIN32 main_win32.cpp ${OSTRELO_RESOURCE_DIR}/ostrelo.rc)
target_link_libraries(ostrelo PRIVATE ostrelo_supervisor)
target_link_options(ostrelo PRIVATE -municode -Wl,--stack,1048576)
target_compile_options(ostrelo PRIVATE ${OSTRELO_WARNINGS})

if(OSTRELO_WIN32_TESTS)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/host/win32 ${CMAKE_BINARY_DIR}/tests/host/win32)
endif()
