# wirebank_fixture_plugins(<definitions-var> <targets-var> <fixture>...)
# The compile definitions that name the fixtures' built bundles
# (<UPPER>_VST3, <UPPER>_LV2, <UPPER>_LV2_URI) and the targets that build them.
function(wirebank_fixture_plugins definitions_var targets_var)
    set(definitions)
    set(targets)
    foreach(fixture IN LISTS ARGN)
        string(TOUPPER "${fixture}" upper)
        list(APPEND definitions
            ${upper}_VST3=$<GENEX_EVAL:$<TARGET_PROPERTY:${fixture},WIREBANK_VST3_BUNDLE_AT_RUN_TIME>>
            ${upper}_LV2=$<GENEX_EVAL:$<TARGET_PROPERTY:${fixture},WIREBANK_LV2_BUNDLE_AT_RUN_TIME>>
            ${upper}_LV2_URI="${WIREBANK_PLUGIN_URI_BASE}/${fixture}")
        list(APPEND targets ${fixture}_VST3 ${fixture}_LV2)
    endforeach()
    set(${definitions_var} ${definitions} PARENT_SCOPE)
    set(${targets_var} ${targets} PARENT_SCOPE)
endfunction()
