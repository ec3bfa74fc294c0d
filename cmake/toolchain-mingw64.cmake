# Cross-build for 64-bit Windows with MinGW-w64, posix thread model (std::thread,
# std::mutex), and run whatever CTest starts through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZENTARIC_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZENTARIC_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZENTARIC_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZENTARIC_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZENTARIC_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each build tree has its own Wine prefix and scratch home under <build>/wine,
# so tests never touch the real home or another tree's registry. Started
# through bash so that a checkout without the execute bit still works.
set(CMAKE_CROSSCOMPILING_EMULATOR
    /bin/bash ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh --root ${CMAKE_BINARY_DIR}/wine --)
