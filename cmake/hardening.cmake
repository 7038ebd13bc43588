# The Linux programs that users install are built as Debian builds its own packages: with the
# flags that Debian 12's `dpkg-buildflags` gives every package (a stack protector on each function
# with a local array or address taken, fortified calls of the C library, a read-only relocation
# table), with `hardening=+all`'s immediate binding on top, so that the whole table is read-only
# before main() runs, and as position-independent executables, whose place ASLR chooses.
# Stack-clash protection, which Debian 13's dpkg adds, is taken too: a large frame or alloca() then
# touches each page of the stack in turn and cannot jump past the guard page into another mapping.
# x86's control-flow marks (-fcf-protection), which it also adds, are not: Debian 12's C start
# files carry none, so the linked program is never marked and no processor would enforce them.
#
# The release preset turns this on. The Windows programs take ASLR and NX from mingw-w64's linker
# by default, and the debug, sanitizer and fuzz builds keep their own flags.
option(ORINDEL_HARDENED "Build with Debian's hardening flags (the Linux release build)" OFF)
if(NOT ORINDEL_HARDENED)
  return()
endif()
if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  message(FATAL_ERROR "ORINDEL_HARDENED is for the Linux builds with GCC or clang")
endif()

add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat
                    -Werror=format-security)
# The fortified calls need the optimiser to know the objects' sizes; without it glibc warns and
# checks nothing.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options(LINKER:-z,relro LINKER:-z,now)

# Executables compiled and linked as PIE, libraries as PIC, whatever the compiler's own default.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
