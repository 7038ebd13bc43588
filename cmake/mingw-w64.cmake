# Cross-builds the Windows programs on Debian with mingw-w64: the posix thread model (the win32
# one has no std::mutex or std::thread in GCC 12) and the runtime linked in, so that each program
# is one 64-bit executable that needs no DLL beside it. The tests run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORINDEL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORINDEL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORINDEL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ORINDEL_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ORINDEL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest and gtest_discover_tests start the test programs with Wine, in the prefix that
# scripts/wine-run keeps, which runs again a program that Wine ended before it ran.
get_filename_component(ORINDEL_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORINDEL_SOURCE_ROOT}/scripts/wine-run --test)
