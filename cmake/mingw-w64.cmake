# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix threads flavour, which
# std::thread and std::mutex need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QIM_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QIM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QIM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QIM_MINGW_TRIPLE}-windres)

# The MinGW builds of GoogleTest and libjpeg-turbo live in the machine's cache (scripts/setup.sh).
# Appended, not set: a CMAKE_FIND_ROOT_PATH given on the command line must survive this file.
if(DEFINED ENV{QIM_CACHE})
    set(QIM_CACHE_DIR "$ENV{QIM_CACHE}")
else()
    set(QIM_CACHE_DIR /var/cache/qim)
endif()
list(APPEND CMAKE_FIND_ROOT_PATH
    /usr/${QIM_MINGW_TRIPLE}
    ${QIM_CACHE_DIR}/mingw/gtest
    ${QIM_CACHE_DIR}/mingw/libjpeg-turbo)
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without -static Wine stops at start-up (exit 53) looking for the MinGW runtime DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test executables (and GoogleTest's discovery) run through Wine with the project's environment.
get_filename_component(QIM_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QIM_SOURCE_ROOT}/scripts/wine-exec)
