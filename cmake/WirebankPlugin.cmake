# wirebank_add_plugin(<target>
#     PRODUCT_NAME <name>            bundle and display name, e.g. "DY-1"
#     PLUGIN_CODE <4 chars>          unique among Wirebank's plug-ins, one upper-case letter at least
#     SOURCES <files...>
#     [DESCRIPTION <text>] [VERSION <x.y.z>] [VST3_CATEGORIES <cats...>]
#     [IS_SYNTH] [NEEDS_MIDI_INPUT] [NEEDS_MIDI_OUTPUT] [IS_MIDI_EFFECT]
#     [WITH_KIT]                     link the plug-in kit (Plugins/Kit), compiled once for all plug-ins
#     [NO_INSTALL]                   never copy into ~/.vst3 and ~/.lv2 (test fixtures)
#     [LINK_LIBRARIES <libs...>])
#
# The plug-in's own sources are compiled once, into <target>, the static
# "shared code" library that JUCE's wrappers <target>_VST3 and <target>_LV2
# link; the kit's are compiled once for all plug-ins. Tests and benchmarks
# link the same objects through <target>Code (wirebank_add_test(... PLUGIN <target>),
# wirebank_add_benchmark(... PLUGIN <target>)), so no plug-in source is compiled
# twice. Everything builds against the shared plug-in JUCE library and its
# precompiled header. The bundles' paths are available as
# $<TARGET_PROPERTY:<target>,WIREBANK_VST3_BUNDLE> and ...,WIREBANK_LV2_BUNDLE>;
# test and benchmark programs take them as compile definitions from
# ...,WIREBANK_VST3_BUNDLE_AT_RUN_TIME> and ...,WIREBANK_LV2_BUNDLE_AT_RUN_TIME>
# (see wirebank_run_time_path), which keep absolute paths off their compile lines.

set(WIREBANK_PLUGIN_MANUFACTURER_CODE "Wrbk")

# JUCE hands every plug-in wrapper all of its client sources (AAX, ARA,
# Standalone, Unity, VST2 ...), each guarded by its format's macro. Keeping
# only the wrapper's own source saves compiling a dozen empty translation units
# per plug-in.
foreach(format IN ITEMS VST3 LV2)
    get_target_property(wrapper_sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
    list(FILTER wrapper_sources INCLUDE REGEX "juce_audio_plugin_client_${format}\\.cpp>?$")
    set_property(TARGET juce_audio_plugin_client_${format} PROPERTY INTERFACE_SOURCES ${wrapper_sources})
endforeach()
# wirebank_run_time_path(<out-var> <path>)
# A C++ expression (a juce::String) for <path> in the build or source tree,
# found at run time from the program's own folder (tests/ and benchmarks/ sit
# one level below the build folder). A compile definition with an absolute
# path differs from clone to clone, so every file compiled with it would miss
# another clone's compiler cache; this expression is the same in every clone.
function(wirebank_run_time_path out_var path)
    file(RELATIVE_PATH relative "${PROJECT_BINARY_DIR}" "${path}")
    set(${out_var} "(juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory().getParentDirectory().getChildFile(\"${relative}\").getFullPathName())" PARENT_SCOPE)
endfunction()

set(WIREBANK_PLUGIN_URI_BASE "https://wirebank.invalid/plugins")
set(WIREBANK_CORRECT_LV2_METADATA "${CMAKE_CURRENT_LIST_DIR}/CorrectLv2Metadata.cmake")

# Every plug-in a user gets (both formats, test fixtures excepted): what
# `./wb run` builds beside the application.
if(NOT TARGET WirebankPlugins)
    add_custom_target(WirebankPlugins)
endif()

# wirebank_add_kit_sources(<target> <libraries...>)
# Adds the sources of the kit libraries among <libraries> (and of the kit
# libraries they link) to the target's own sources.
function(wirebank_add_kit_sources target)
    set(pending ${ARGN})
    set(seen)
    set(sources)
    while(pending)
        list(POP_FRONT pending library)
        if(NOT TARGET ${library} OR library IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${library})
        get_target_property(kit_sources ${library} WIREBANK_KIT_SOURCES)
        if(kit_sources)
            list(APPEND sources ${kit_sources})
        endif()
        get_target_property(linked ${library} INTERFACE_LINK_LIBRARIES)
        if(linked)
            list(APPEND pending ${linked})
        endif()
    endwhile()
    list(REMOVE_DUPLICATES sources)
    if(sources)
        target_sources(${target} PRIVATE ${sources})
    endif()
endfunction()

# wirebank_plugin_kit_library(<out-var> <library>)
# The kit library <library> compiled once for every plug-in: a static library
# of its sources built against the plug-in JUCE library with the plug-ins'
# precompiled header and settings, linking the plug-in form of each kit library
# it builds on. The kit reads none of a plug-in's own definitions, so one copy
# of its objects serves all plug-ins (each bundle still links its own, hidden).
function(wirebank_plugin_kit_library out_var library)
    set(compiled ${library}ForPlugins)
    if(NOT TARGET ${compiled})
        get_target_property(kit_sources ${library} WIREBANK_KIT_SOURCES)
        add_library(${compiled} STATIC ${kit_sources})
        target_link_libraries(${compiled} PUBLIC ${library} wirebank_juce_plugin PRIVATE wirebank_warnings)
        target_compile_definitions(${compiled} PRIVATE ${WIREBANK_PLUGIN_HEADER_DEFINITIONS})
        set_target_properties(${compiled} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
        wirebank_unity_build(${compiled})
        wirebank_use_plugin_pch(${compiled})
        get_target_property(linked ${library} INTERFACE_LINK_LIBRARIES)
        wirebank_link_plugin_kits(${compiled} PUBLIC ${linked})
    endif()
    set(${out_var} ${compiled} PARENT_SCOPE)
endfunction()

# wirebank_link_plugin_kits(<target> <PUBLIC|PRIVATE> <libraries...>)
# Links <target> to the once-compiled form of each kit library among <libraries>.
function(wirebank_link_plugin_kits target scope)
    foreach(library IN LISTS ARGN)
        if(TARGET ${library})
            get_target_property(kit_sources ${library} WIREBANK_KIT_SOURCES)
            if(kit_sources)
                wirebank_plugin_kit_library(compiled ${library})
                target_link_libraries(${target} ${scope} ${compiled})
            endif()
        endif()
    endforeach()
endfunction()

function(wirebank_add_plugin target)
    cmake_parse_arguments(ARG
        "IS_SYNTH;NEEDS_MIDI_INPUT;NEEDS_MIDI_OUTPUT;IS_MIDI_EFFECT;WITH_KIT;NO_INSTALL"
        "PRODUCT_NAME;PLUGIN_CODE;DESCRIPTION;VERSION"
        "SOURCES;VST3_CATEGORIES;LINK_LIBRARIES"
        ${ARGN})

    if(NOT ARG_PRODUCT_NAME OR NOT ARG_PLUGIN_CODE)
        message(FATAL_ERROR "wirebank_add_plugin(${target}) needs PRODUCT_NAME and PLUGIN_CODE")
    endif()
    if(NOT ARG_VERSION)
        set(ARG_VERSION "${PROJECT_VERSION}")
    endif()
    if(NOT ARG_DESCRIPTION)
        set(ARG_DESCRIPTION "${ARG_PRODUCT_NAME}")
    endif()

    set(copy_after_build FALSE)
    if(WIREBANK_INSTALL_PLUGINS AND NOT ARG_NO_INSTALL AND DEFINED ENV{HOME})
        set(copy_after_build TRUE)
    endif()

    set(optional_args)
    if(ARG_VST3_CATEGORIES)
        list(APPEND optional_args VST3_CATEGORIES ${ARG_VST3_CATEGORIES})
    endif()

    juce_add_plugin(${target}
        COMPANY_NAME "Wirebank"
        COMPANY_WEBSITE "https://wirebank.invalid"
        BUNDLE_ID "invalid.wirebank.${target}"
        PLUGIN_MANUFACTURER_CODE "${WIREBANK_PLUGIN_MANUFACTURER_CODE}"
        PLUGIN_CODE "${ARG_PLUGIN_CODE}"
        PRODUCT_NAME "${ARG_PRODUCT_NAME}"
        DESCRIPTION "${ARG_DESCRIPTION}"
        VERSION "${ARG_VERSION}"
        FORMATS VST3 LV2
        LV2URI "${WIREBANK_PLUGIN_URI_BASE}/${target}"
        IS_SYNTH ${ARG_IS_SYNTH}
        NEEDS_MIDI_INPUT ${ARG_NEEDS_MIDI_INPUT}
        NEEDS_MIDI_OUTPUT ${ARG_NEEDS_MIDI_OUTPUT}
        IS_MIDI_EFFECT ${ARG_IS_MIDI_EFFECT}
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        COPY_PLUGIN_AFTER_BUILD FALSE
        VST3_COPY_DIR "$ENV{HOME}/.vst3"
        LV2_COPY_DIR "$ENV{HOME}/.lv2"
        ${optional_args})

    # Each wrapper compiles JUCE's whole format glue (the VST3 SDK with it) once
    # per plug-in, a third of a first build. Its code runs once per block around
    # the plug-in's own: optimised less, it compiles a fifth faster and a block
    # through the bare VST3 wrapper costs some 0.05 microseconds more.
    foreach(format IN ITEMS VST3 LV2)
        target_compile_options(${target}_${format} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O1>)
    endforeach()

    # JUCE writes the LV2 bundle's Turtle files in a POST_BUILD step of the
    # LV2 target; this one runs after it and makes them valid LV2. The copy
    # into ~/.vst3 and ~/.lv2 is added only now, so that it runs after both
    # and installs the corrected files.
    add_custom_command(TARGET ${target}_LV2 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DBUNDLE=$<TARGET_FILE_DIR:${target}_LV2>"
            -P "${WIREBANK_CORRECT_LV2_METADATA}"
        VERBATIM)
    set_property(TARGET ${target}_LV2 APPEND PROPERTY LINK_DEPENDS "${WIREBANK_CORRECT_LV2_METADATA}")
    if(copy_after_build)
        juce_enable_copy_plugin_step(${target})
    endif()

    if(NOT ARG_NO_INSTALL)
        add_dependencies(WirebankPlugins ${target}_All)
    endif()

    target_sources(${target} PRIVATE ${ARG_SOURCES})
    wirebank_unity_build(${target})
    wirebank_use_plugin_pch(${target})
    # Every wrapper sees the plug-in's own URI (Debian's JUCE warns and falls
    # back to the product name where it is missing).
    target_compile_definitions(${target} PUBLIC JucePlugin_LV2URI="${WIREBANK_PLUGIN_URI_BASE}/${target}")
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE wirebank_juce_plugin wirebank_warnings ${ARG_LINK_LIBRARIES})

    if(ARG_WITH_KIT)
        if(NOT TARGET WirebankPluginKit)
            message(FATAL_ERROR "${target} asks for the plug-in kit, but Plugins/Kit defines no WirebankPluginKit target")
        endif()
        wirebank_link_plugin_kits(${target} PRIVATE WirebankPluginKit ${ARG_LINK_LIBRARIES})
    endif()

    # What in-process tests and benchmarks link: the compiled plug-in, the
    # plug-in JUCE library, and the include folders the plug-in compiles with
    # (its own folder, the kit's). The kit's INTERFACE libraries are not linked
    # here, because that would compile their sources a second time.
    add_library(${target}Code INTERFACE)
    target_link_libraries(${target}Code INTERFACE ${target} wirebank_juce_plugin)
    target_include_directories(${target}Code INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
    foreach(library IN ITEMS WirebankPluginKit ${ARG_LINK_LIBRARIES})
        if(TARGET ${library})
            target_include_directories(${target}Code INTERFACE
                $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
        endif()
    endforeach()

    get_target_property(products_folder ${target} LIBRARY_OUTPUT_DIRECTORY)
    wirebank_run_time_path(vst3_at_run_time "${products_folder}/VST3/${ARG_PRODUCT_NAME}.vst3")
    wirebank_run_time_path(lv2_at_run_time "${products_folder}/LV2/${ARG_PRODUCT_NAME}.lv2")
    if(NOT ARG_NO_INSTALL)
        set_property(GLOBAL APPEND PROPERTY WIREBANK_INSTALLED_LV2_BUNDLES "${products_folder}/LV2/${ARG_PRODUCT_NAME}.lv2")
    endif()
    set_target_properties(${target} PROPERTIES
        WIREBANK_VST3_BUNDLE "${products_folder}/VST3/${ARG_PRODUCT_NAME}.vst3"
        WIREBANK_LV2_BUNDLE "${products_folder}/LV2/${ARG_PRODUCT_NAME}.lv2"
        WIREBANK_VST3_BUNDLE_AT_RUN_TIME "${vst3_at_run_time}"
        WIREBANK_LV2_BUNDLE_AT_RUN_TIME "${lv2_at_run_time}")
endfunction()
