# wirebank_add_test(<name>
#     SOURCES <files...>
#     [LABEL unit|gui|audio]          default unit; gui tests need the X display the
#                                     test command provides with xvfb-run
#     [LIBRARIES <libs...>] [DEFINITIONS <defs...>] [TIMEOUT <seconds>]
#     [NO_CORE]                       without the application's core library: for
#                                     tests that host plug-ins or use only the kit
#     [PLUGIN <target>]               in-process tests of one plug-in: linked with
#                                     its compiled code (<target>Code) and a test
#                                     harness on the plug-in JUCE library
#     [COMPILE_ALONE <sources...>]    sources left out of the batched build
#     [SERIAL])                       run alone: for journeys that drive the X
#                                     display's one pointer and keyboard, which
#                                     another test's windows would take from them
#
# A GoogleTest executable linked with the core library and the test support
# (fixtures and a main that starts JUCE's message manager). Each test case is
# registered with ctest under "<name>.<Suite>.<Case>".

find_package(GTest REQUIRED)
include(GoogleTest)

# wirebank_compile_as_test_code(<targets...>)
# Test programs, their harness and the fixture plug-ins compile with -O1: at
# -O3 their code generation is most of the build, and their own speed is not
# what any test measures. The code under test keeps the release flags in its
# own libraries (the core, the plug-ins, JUCE), and benchmarks keep them too.
function(wirebank_compile_as_test_code)
    foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
    endforeach()
endfunction()

function(wirebank_add_test name)
    cmake_parse_arguments(ARG "NO_CORE;SERIAL" "LABEL;TIMEOUT;PLUGIN" "SOURCES;LIBRARIES;DEFINITIONS;COMPILE_ALONE" ${ARGN})

    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    if(NOT ARG_LABEL MATCHES "^(unit|gui|audio)$")
        message(FATAL_ERROR "wirebank_add_test(${name}): LABEL must be unit, gui or audio")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    if(WIREBANK_SANITIZE)
        # Instrumented code runs several times slower; the limit is there to
        # end a hung test, not to time an instrumented one. (The tests' own
        # limits grow by the same factor: timeScale in Tests/Support/SanitizerBuild.h.)
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
    endif()

    set(support WirebankTestSupport)
    if(ARG_PLUGIN)
        set(support WirebankPluginTestHarness ${ARG_PLUGIN}Code)
    elseif(ARG_NO_CORE)
        set(support WirebankTestHarness)
    endif()

    add_executable(${name} ${ARG_SOURCES})
    wirebank_add_kit_sources(${name} ${ARG_LIBRARIES})
    wirebank_unity_build(${name} ALONE ${ARG_COMPILE_ALONE})
    wirebank_compile_as_test_code(${name})
    target_link_libraries(${name} PRIVATE ${support} wirebank_warnings ${ARG_LIBRARIES})
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    if(ARG_PLUGIN)
        wirebank_use_plugin_pch(${name})
    else()
        wirebank_use_app_pch(${name})
    endif()
    if(WIREBANK_SANITIZE)
        target_compile_definitions(${name} PRIVATE WIREBANK_SANITIZED_BUILD=1)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")

    set(serial)
    if(ARG_SERIAL)
        set(serial RUN_SERIAL TRUE)
    endif()

    gtest_discover_tests(${name}
        TEST_PREFIX "${name}."
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${serial} ${WIREBANK_SANITIZER_TEST_ENVIRONMENT})
endfunction()
