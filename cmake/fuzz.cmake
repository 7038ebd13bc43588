# The fuzz targets: clang's libFuzzer over the readers of files that anybody may have edited.
# Everything they link is instrumented for coverage, AddressSanitizer and UndefinedBehaviorSanitizer,
# and every sanitizer report ends the run, so that a finding can never pass for a clean run.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz targets need clang's libFuzzer; the fuzz preset builds them.")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

# How long each bounded run lasts, in seconds.
set(ORINDEL_FUZZ_SECONDS 30 CACHE STRING "Seconds of each fuzz target's bounded run")

enable_testing()

# A fuzz target `name` built from `source` over `library`, and its bounded run as a test: from
# the seeds in the source folder's fuzz/corpus, in a working folder of the build tree that keeps
# every reproducer it finds.
function(orindel_fuzz_target name source library)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${library})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME ${name}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-fuzz $<TARGET_FILE:${name}>
            ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus ${ORINDEL_FUZZ_SECONDS}
            ${CMAKE_CURRENT_BINARY_DIR}/${name}-run)
  # The run itself, libFuzzer's start and its last merge, with room for a slow machine.
  math(EXPR limit "${ORINDEL_FUZZ_SECONDS} * 2 + 60")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${limit})
endfunction()
