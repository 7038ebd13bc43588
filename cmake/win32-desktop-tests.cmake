# Windows tests that show windows run under Wine on one desktop (Xvfb and openbox) that a ctest
# fixture brings up before them and takes down after them; they take the screen one at a time.
# Run by hand, scripts/wine-desktop-run makes a desktop for the one run.
set(ORINDEL_WINE_DESKTOP_RUN ${CMAKE_SOURCE_DIR}/scripts/wine-desktop-run)

add_test(NAME win32_desktop_start COMMAND ${ORINDEL_WINE_DESKTOP_RUN} --start)
set_tests_properties(win32_desktop_start PROPERTIES FIXTURES_SETUP win32_desktop)
add_test(NAME win32_desktop_stop COMMAND ${ORINDEL_WINE_DESKTOP_RUN} --stop)
set_tests_properties(win32_desktop_stop PROPERTIES FIXTURES_CLEANUP win32_desktop)

function(orindel_desktop_tests target)
  set_target_properties(${target} PROPERTIES
    CROSSCOMPILING_EMULATOR "${ORINDEL_WINE_DESKTOP_RUN};--test")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES FIXTURES_REQUIRED win32_desktop RESOURCE_LOCK win32_desktop TIMEOUT 120)
endfunction()
