# JUCE's module code is compiled once per configuration, into two static
# libraries, instead of once per target:
#   wirebank_juce         the application, its tests and benchmarks
#   wirebank_juce_plugin  position-independent, hidden symbols, linked by every
#                         plug-in's shared code
# Each library re-exports the module definitions and include folders it was
# built with, so its users see the same configuration the code was compiled
# with. JUCE's folders are exported as system folders, so our own code builds
# warning-free under JUCE's recommended warnings.

pkg_check_modules(WIREBANK_JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    libcurl libpng libjpeg flac vorbis vorbisfile vorbisenc ogg zlib
    alsa jack freetype2 fontconfig gl)

# FFTW's single-precision API, behind juce::dsp::FFT in the plug-ins only (the
# convolution reverb spends most of its time in FFTs; JUCE's own fallback is
# several times slower). The application's JUCE library keeps JUCE's FFT.
pkg_check_modules(WIREBANK_FFTW REQUIRED IMPORTED_TARGET fftw3f)
find_library(WIREBANK_FFTW_THREADS_LIBRARY fftw3f_threads REQUIRED)

# The recommended warnings, for our own targets only.
add_library(wirebank_warnings INTERFACE)
target_link_libraries(wirebank_warnings INTERFACE juce::juce_recommended_warning_flags)

set(WIREBANK_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_cryptography
    juce_graphics juce_gui_basics juce_gui_extra juce_opengl
    juce_audio_basics juce_audio_devices juce_audio_formats
    juce_audio_processors juce_audio_utils juce_dsp)

function(_wirebank_add_juce_library target)
    cmake_parse_arguments(ARG "" "" "PUBLIC_DEFINITIONS;PRIVATE_DEFINITIONS;WITHOUT_MODULES" ${ARGN})

    add_library(${target} STATIC)

    set(module_targets)
    foreach(module IN LISTS WIREBANK_JUCE_MODULES)
        if(NOT module IN_LIST ARG_WITHOUT_MODULES)
            list(APPEND module_targets juce::${module})
        endif()
    endforeach()

    target_link_libraries(${target}
        PRIVATE
            ${module_targets}
            juce::juce_recommended_config_flags
        PUBLIC
            PkgConfig::WIREBANK_JUCE_SYSTEM_LIBS
            Threads::Threads
            ${CMAKE_DL_LIBS}
            rt)

    target_compile_definitions(${target}
        PUBLIC
            JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
            JUCE_DISPLAY_SPLASH_SCREEN=0
            JUCE_USE_DARK_SPLASH_SCREEN=0
            JUCE_REPORT_APP_USAGE=0
            JUCE_WEB_BROWSER=0
            JUCE_USE_MP3AUDIOFORMAT=1
            JUCE_USE_FLAC=1
            JUCE_USE_OGGVORBIS=1
            JUCE_STRICT_REFCOUNTEDPOINTER=1
            $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>
            ${ARG_PUBLIC_DEFINITIONS}
        PRIVATE
            ${ARG_PRIVATE_DEFINITIONS})

    # Re-export what the modules brought: JUCE_MODULE_AVAILABLE_*, LINUX=1 and
    # their include folders. The standalone flag stays private, since a plug-in
    # target defines its own; so does the FFT back-end choice, which only
    # JUCE's FFT source reads (leaving it out keeps the precompiled headers
    # unchanged).
    target_compile_definitions(${target} INTERFACE
        "$<FILTER:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,EXCLUDE,^JUCE_(STANDALONE_APPLICATION|DSP_USE_STATIC_FFTW|JACK_CLIENT_NAME)>")
    target_include_directories(${target} SYSTEM INTERFACE
        $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
endfunction()

_wirebank_add_juce_library(wirebank_juce
    PUBLIC_DEFINITIONS
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_PLUGINHOST_AU=0
        JUCE_JACK=1
        JUCE_ALSA=1
        JUCE_USE_CURL=1
        JUCE_MODAL_LOOPS_PERMITTED=1
    PRIVATE_DEFINITIONS
        JUCE_STANDALONE_APPLICATION=1
        # The name JACK shows for the application's client and ports.
        JUCE_JACK_CLIENT_NAME="Wirebank")
target_compile_definitions(wirebank_juce INTERFACE JUCE_STANDALONE_APPLICATION=1)

# No plug-in draws with OpenGL; leaving the module out saves compiling it.
_wirebank_add_juce_library(wirebank_juce_plugin
    WITHOUT_MODULES juce_opengl
    PUBLIC_DEFINITIONS
        JUCE_USE_CURL=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_VST3_CAN_REPLACE_VST2=0
    PRIVATE_DEFINITIONS
        JUCE_STANDALONE_APPLICATION=0
        JUCE_DSP_USE_STATIC_FFTW=1)
# FFTW from Debian's shared library (JUCE's "static" switch only means linked
# rather than opened at run time); planning is made thread-safe by the plug-in
# that plans off the message thread.
target_link_libraries(wirebank_juce_plugin PUBLIC PkgConfig::WIREBANK_FFTW ${WIREBANK_FFTW_THREADS_LIBRARY})
set_target_properties(wirebank_juce_plugin PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    INTERFACE_POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
