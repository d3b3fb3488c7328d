# wirebank_add_plugin_registry(<test target> [VST3_ONLY])
# Compiles the registry of all seventeen plug-ins into the test program, with
# the bundles' places and URIs as definitions of its one source file, and
# builds the bundles before the program.
set(WIREBANK_ALL_PLUGINS BX1 CG1 DY1 EK1 HOL1 JT1 LO1 MZ1 NB1 OV1 PQ1 QZ1 RIF1 SW1 TK1 TN1 ZR1)
set(WIREBANK_PLUGIN_REGISTRY_SOURCE "${CMAKE_CURRENT_LIST_DIR}/PluginRegistry.cpp")

# False when a plug-in is not part of this build: the suites over all of them are left out.
set(WIREBANK_ALL_PLUGINS_BUILT TRUE)
foreach(plugin IN LISTS WIREBANK_ALL_PLUGINS)
    if(NOT TARGET ${plugin})
        set(WIREBANK_ALL_PLUGINS_BUILT FALSE)
    endif()
endforeach()

function(wirebank_add_plugin_registry target)
    set(definitions)
    foreach(plugin IN LISTS WIREBANK_ALL_PLUGINS)
        list(APPEND definitions
            ${plugin}_VST3_BUNDLE=$<GENEX_EVAL:$<TARGET_PROPERTY:${plugin},WIREBANK_VST3_BUNDLE_AT_RUN_TIME>>
            ${plugin}_LV2_BUNDLE=$<GENEX_EVAL:$<TARGET_PROPERTY:${plugin},WIREBANK_LV2_BUNDLE_AT_RUN_TIME>>
            ${plugin}_LV2_URI="${WIREBANK_PLUGIN_URI_BASE}/${plugin}")
        add_dependencies(${target} ${plugin}_VST3 ${plugin}_LV2)
    endforeach()
    target_sources(${target} PRIVATE "${WIREBANK_PLUGIN_REGISTRY_SOURCE}")
    set_property(SOURCE "${WIREBANK_PLUGIN_REGISTRY_SOURCE}" TARGET_DIRECTORY ${target}
                 APPEND PROPERTY COMPILE_DEFINITIONS "${definitions}")
    set_property(SOURCE "${WIREBANK_PLUGIN_REGISTRY_SOURCE}" TARGET_DIRECTORY ${target}
                 PROPERTY SKIP_PRECOMPILE_HEADERS ON)
endfunction()
