# Win32 side of the platform seam.
set(OSTRELO_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/wide_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_platform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_net.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_socket_owner.cpp
)
set(OSTRELO_PLATFORM_LIBS ws2_32 iphlpapi advapi32 shell32 ole32 uuid)
