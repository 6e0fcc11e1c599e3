# Win32 side of the platform seam. Owned by the Windows build; this placeholder keeps the
# CMake split in place until the files exist.
set(OSTRELO_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/win32_platform.cpp
)
set(OSTRELO_PLATFORM_LIBS ws2_32 iphlpapi shell32 ole32)
