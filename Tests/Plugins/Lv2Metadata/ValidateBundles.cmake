# cmake "-DBUNDLES=<bundle>|<bundle>..." -P ValidateBundles.cmake
# Fails, naming each bundle's errors, unless every LV2 bundle validates
# without error.

include("${CMAKE_CURRENT_LIST_DIR}/Lv2Validation.cmake")
if(WIREBANK_LV2_VALIDATE_MISSING)
    message(STATUS "LV2 validation skipped: lv2_validate or sord_validate is not installed")
    return()
endif()

string(REPLACE "|" ";" bundles "${BUNDLES}")
set(failures "")
foreach(bundle IN LISTS bundles)
    get_filename_component(name "${bundle}" NAME)
    wirebank_lv2_validate("${bundle}" errors report)
    message(STATUS "${name}: ${errors} errors")
    if(NOT errors EQUAL 0)
        string(APPEND failures "\n${name}: ${errors} errors\n${report}\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "LV2 bundles that do not validate:${failures}")
endif()
