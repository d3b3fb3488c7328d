# Sanitizer builds for local runs. Applied before any target is defined so that
# JUCE's own code is instrumented too (mixing instrumented and plain code gives
# false reports under the thread sanitizer).
if(WIREBANK_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(WIREBANK_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT WIREBANK_SANITIZE STREQUAL "")
    message(FATAL_ERROR "WIREBANK_SANITIZE must be empty, 'address' or 'thread', not '${WIREBANK_SANITIZE}'")
endif()

# What ctest hands every test of a sanitizer build. The sanitizers skip what
# the suppressions files list: third-party code only.
#
# intercept_tls_get_addr=0: this toolchain's leak checker guesses where a
# thread-local block of a loaded library (a plug-in's) begins from the block's
# address alone; glibc takes such blocks from malloc, and one that lands 16
# bytes into a page is read as having a header in front of it. The checker
# then scans a made-up range and its tracer dies with a segmentation fault,
# reported as "does not work under ptrace". Those blocks come from the
# dynamic linker's allocations, which the checker already treats as roots, so
# pointers held in them still count and leaks are still found.
set(WIREBANK_SANITIZER_TEST_ENVIRONMENT)
if(WIREBANK_SANITIZE STREQUAL "address")
    set(WIREBANK_SANITIZER_TEST_ENVIRONMENT
        ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/sanitizers/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0")
elseif(WIREBANK_SANITIZE STREQUAL "thread")
    set(WIREBANK_SANITIZER_TEST_ENVIRONMENT
        ENVIRONMENT "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/sanitizers/tsan.supp:print_suppressions=0:history_size=7")
endif()
