# cmake -DCORRECT=<CorrectLv2Metadata.cmake> -DWORK_DIR=<scratch folder> -P CorrectMetadataTest.cmake
# Generated.lv2 is a small bundle as the plug-ins' JUCE 7 wrapper writes it
# (parameters in the form of cmake/WirebankJucePatches.cmake), with one of
# each statement that LV2 does not allow; Corrected.lv2 is what the correction
# must make of it: those statements mended, everything else untouched.

include("${CMAKE_CURRENT_LIST_DIR}/Lv2Validation.cmake")
set(generated "${CMAKE_CURRENT_LIST_DIR}/Generated.lv2")
set(corrected "${CMAKE_CURRENT_LIST_DIR}/Corrected.lv2")
set(bundle "${WORK_DIR}/Bundle.lv2")
set(turtle_files manifest.ttl dsp.ttl ui.ttl)

function(correct bundle_folder result_var)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DBUNDLE=${bundle_folder}" -P "${CORRECT}"
        RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    set(${result_var} ${result} PARENT_SCOPE)
endfunction()

function(expect_corrected pass)
    foreach(name IN LISTS turtle_files)
        file(READ "${bundle}/${name}" actual)
        file(READ "${corrected}/${name}" expected)
        if(NOT actual STREQUAL expected)
            message(FATAL_ERROR "${pass}: ${name} differs from Corrected.lv2/${name}:\n${actual}")
        endif()
    endforeach()
    file(GLOB leftovers "${bundle}/*.tmp")
    if(leftovers)
        message(FATAL_ERROR "${pass}: temporary files left behind: ${leftovers}")
    endif()
endfunction()

file(REMOVE_RECURSE "${bundle}")
file(MAKE_DIRECTORY "${bundle}")
foreach(name IN LISTS turtle_files)
    file(COPY "${generated}/${name}" DESTINATION "${bundle}")
endforeach()

correct("${bundle}" result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the correction failed on Generated.lv2 (${result})")
endif()
expect_corrected("first run")

# The build corrects again whenever the step reruns; corrected files stay as they are.
correct("${bundle}" result)
expect_corrected("second run")

correct("${WORK_DIR}/Missing.lv2" result)
if(result EQUAL 0)
    message(FATAL_ERROR "the correction reported success on a bundle that does not exist")
endif()

if(WIREBANK_LV2_VALIDATE_MISSING)
    message(STATUS "LV2 validation skipped: lv2_validate or sord_validate is not installed")
    return()
endif()

# The fixture holds each fault the correction mends, so a change in JUCE's
# output or in the vocabularies shows up here first.
wirebank_lv2_validate("${generated}" errors report)
set(expected_faults
    "Subject not in domain <http://usefulinc.com/ns/doap#Project>"
    "Object not in range <http://lv2plug.in/ns/lv2core#ExtensionData>"
    "Object not in range <http://lv2plug.in/ns/lv2core#Feature>"
    "Use of undefined property"
    "Property <https://wirebank.invalid/plugins/Fixture:Program> has no label")
foreach(fault IN LISTS expected_faults)
    string(FIND "${report}" "error: ${fault}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "lv2_validate no longer reports '${fault}' for Generated.lv2:\n${report}")
    endif()
endforeach()

wirebank_lv2_validate("${bundle}" errors report)
if(NOT errors EQUAL 0)
    message(FATAL_ERROR "the corrected bundle has ${errors} errors:\n${report}")
endif()
