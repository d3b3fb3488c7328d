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
set(WIREBANK_SANITIZER_TEST_ENVIRONMENT)
if(WIREBANK_SANITIZE STREQUAL "address")
    set(WIREBANK_SANITIZER_TEST_ENVIRONMENT
        ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/sanitizers/lsan.supp:print_suppressions=0")
elseif(WIREBANK_SANITIZE STREQUAL "thread")
    set(WIREBANK_SANITIZER_TEST_ENVIRONMENT
        ENVIRONMENT "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/sanitizers/tsan.supp:print_suppressions=0:history_size=7")
endif()
