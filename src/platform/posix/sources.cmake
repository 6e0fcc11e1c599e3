# POSIX (Linux) side of the platform seam.
set(OSTRELO_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/posix_platform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_net.cpp
  ${CMAKE_CURRENT_LIST_DIR}/proc_net_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linux_socket_owner.cpp
)
set(OSTRELO_PLATFORM_LIBS Threads::Threads)
