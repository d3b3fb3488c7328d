# Precompiled headers: JUCE's module headers are parsed once per
# configuration instead of once per translation unit. Only JUCE's headers go
# in, never our own, so editing one of ours rebuilds only what includes it.
#
#   application   WirebankCore owns the header; the application, the test
#                 harness, the tests and the benchmarks reuse it
#                 (wirebank_use_app_pch).
#   plug-ins      wirebank_plugin_pch owns one for the plug-in JUCE library;
#                 every plug-in's shared code, its tests and its benchmarks
#                 reuse it (wirebank_use_plugin_pch).
#
# A target that reuses a header must compile with the same JUCE configuration
# as its owner; GCC checks this and falls back to the plain headers
# (-Winvalid-pch says so) rather than compiling anything wrongly.

option(WIREBANK_PRECOMPILED_HEADERS "Precompile JUCE's headers" ON)

set(WIREBANK_JUCE_PCH_HEADERS
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h>
    <juce_gui_extra/juce_gui_extra.h>
    <juce_audio_basics/juce_audio_basics.h>
    <juce_audio_devices/juce_audio_devices.h>
    <juce_audio_formats/juce_audio_formats.h>
    <juce_audio_processors/juce_audio_processors.h>
    <juce_audio_utils/juce_audio_utils.h>
    <juce_dsp/juce_dsp.h>)

# The definitions a plug-in's shared code adds on top of the plug-in JUCE
# library that JUCE's headers read. Its tests get them too, so they can share
# the header.
set(WIREBANK_PLUGIN_HEADER_DEFINITIONS
    JUCE_STANDALONE_APPLICATION=JucePlugin_Build_Standalone
    JucePlugin_Build_Standalone=0
    JucePlugin_Enable_ARA=0)

function(wirebank_use_app_pch target)
    if(WIREBANK_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM WirebankCore)
    endif()
endfunction()

function(wirebank_use_plugin_pch target)
    if(WIREBANK_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM wirebank_plugin_pch)
        # The header is compiled for shared code (-fPIC); GCC refuses it for an
        # executable's -fPIE, and the last of the two options wins.
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_compile_options(${target} PRIVATE -fPIC)
        endif()
    endif()
    # JUCE's classes are hidden in the plug-in configuration; classes of ours
    # holding them would otherwise warn of greater visibility than their fields.
    set_target_properties(${target} PROPERTIES
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

function(wirebank_add_plugin_pch_owner)
    add_library(wirebank_plugin_pch OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch/PluginHeaders.cpp")
    # The same warnings as its users: -Wpedantic changes the predefined macros.
    target_link_libraries(wirebank_plugin_pch PRIVATE wirebank_juce_plugin wirebank_warnings)
    target_compile_definitions(wirebank_plugin_pch PRIVATE ${WIREBANK_PLUGIN_HEADER_DEFINITIONS})
    set_target_properties(wirebank_plugin_pch PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
    if(WIREBANK_PRECOMPILED_HEADERS)
        target_precompile_headers(wirebank_plugin_pch PRIVATE ${WIREBANK_JUCE_PCH_HEADERS})
    endif()
endfunction()
