# wirebank_lv2_validate(<bundle> <errors-var> <report-var>)
# Runs lv2_validate over the bundle's Turtle files against the installed LV2
# vocabularies. <errors-var> receives the number of errors (at least 1 when
# lv2_validate fails without naming one), <report-var> all its error lines
# with the statements they concern.
# Sets WIREBANK_LV2_VALIDATE_MISSING when lv2_validate or sord_validate (which
# it runs) is not installed.

find_program(WIREBANK_LV2_VALIDATE lv2_validate)
find_program(WIREBANK_SORD_VALIDATE sord_validate)
set(WIREBANK_LV2_VALIDATE_MISSING FALSE)
if(NOT WIREBANK_LV2_VALIDATE OR NOT WIREBANK_SORD_VALIDATE)
    set(WIREBANK_LV2_VALIDATE_MISSING TRUE)
endif()

function(wirebank_lv2_validate bundle errors_var report_var)
    file(GLOB turtle_files "${bundle}/*.ttl")
    if(NOT turtle_files)
        set(${errors_var} 1 PARENT_SCOPE)
        set(${report_var} "no Turtle files in ${bundle} (not built?)" PARENT_SCOPE)
        return()
    endif()
    execute_process(COMMAND "${WIREBANK_LV2_VALIDATE}" ${turtle_files}
        RESULT_VARIABLE status
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    string(REGEX MATCHALL "(^|\n)error:[^\n]*(\n(  [^\n]*)?)*" error_entries "${output}")
    list(LENGTH error_entries errors)
    if(errors EQUAL 0 AND NOT status EQUAL 0)
        set(errors 1)
        set(error_entries "lv2_validate exited with ${status}:\n${output}")
    endif()
    string(JOIN "" report ${error_entries})
    set(${errors_var} ${errors} PARENT_SCOPE)
    set(${report_var} "${report}" PARENT_SCOPE)
endfunction()
