# Mends to JUCE 7.0.5's LV2 code, compiled from patched copies in the
# build folder in place of the installed sources:
#
# The plug-in wrapper (juce_LV2_Client.cpp):
# - it set the plug-in's bypass parameter from the host's lv2:enabled port
#   before every run(), notifying even when nothing changed, so a plug-in with
#   a bypass parameter sent its value back to the host after every block: the
#   host queued a message per block (and grew its queue while no editor
#   drained it). It now sets the parameter only when the port's value differs;
# - the Turtle it writes gave parameters lv2:portProperty lv2:enumeration and
#   lv2:toggled, which LV2 defines for ports only, and scale points at
#   normalised values while the range is plain. Switches are now atom:Bool,
#   lists of choices atom:Int, each with its scale points at plain values.
#
# The host (juce_LV2PluginFormat.cpp) reads that form: a parameter of an
# integer or boolean range with scale points is a list of choices (the port
# property is still honoured where other plug-ins write it). It sends an
# integer parameter the nearest integer to its value, the one whose name it
# shows, where it cut the fraction off.

set(WIREBANK_JUCE_PATCH_DIR "${PROJECT_BINARY_DIR}/juce_patched")
file(MAKE_DIRECTORY "${WIREBANK_JUCE_PATCH_DIR}")

# wirebank_juce_patch(<text-var> <what> <original> <replacement>)
# Replaces the original text, which must occur, in the variable's text.
function(wirebank_juce_patch text_var what original replacement)
    string(FIND "${${text_var}}" "${original}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "Could not patch ${what}: JUCE's source differs from 7.0.5's at: ${original}")
    endif()
    string(REPLACE "${original}" "${replacement}" patched "${${text_var}}")
    set(${text_var} "${patched}" PARENT_SCOPE)
endfunction()

# Written only when it changed, so a new configure run rebuilds nothing.
function(wirebank_write_juce_copy path text)
    file(WRITE "${path}.patched" "${text}")
    configure_file("${path}.patched" "${path}" COPYONLY)
endfunction()

# wirebank_use_juce_module_copy(<module>)
# Compiles the JUCE module from its patched <module>.cpp in the patch folder
# in place of the installed one.
function(wirebank_use_juce_module_copy module)
    set(original "${JUCE_MODULES_DIR}/${module}/${module}.cpp")
    set(copy "${WIREBANK_JUCE_PATCH_DIR}/${module}.cpp")
    get_target_property(sources ${module} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${original}$" "${copy}")
    if(NOT "${copy}" IN_LIST sources)
        message(FATAL_ERROR "Could not patch JUCE: ${module} lists no ${original}")
    endif()
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES ${sources})
endfunction()

set(juce_client_source "${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
file(READ "${juce_client_source}" client)
set(what "JUCE's LV2 plug-in wrapper (${juce_client_source})")

wirebank_juce_patch(client "${what}"
    "                    param->setValueNotifyingHost (isEnabled ? 0.0f : 1.0f);\n"
    "                    if (param->getValue() != (isEnabled ? 0.0f : 1.0f))\n                        param->setValueNotifyingHost (isEnabled ? 0.0f : 1.0f);\n")

wirebank_juce_patch(client "${what}"
    "        const auto parameterVisitor = [&] (const String& symbol,\n"
    "        // Parameters cannot carry port properties: a switch is a boolean, a
        // list of choices an integer whose scale points name its values.
        const auto rangeOf = [] (const AudioProcessorParameter& param, int numSteps) -> const char*
        {
            if (! param.isDiscrete() || numSteps < 2 || numSteps >= 1000)
                return \"atom:Float\";

            if (param.isBoolean())
                return \"atom:Bool\";

            if (auto* ranged = dynamic_cast<const RangedAudioParameter*> (&param))
            {
                const auto& range = ranged->getNormalisableRange();

                if (range.start == std::floor (range.start) && range.end - range.start == (float) (numSteps - 1))
                    return \"atom:Int\";
            }

            return \"atom:Float\";
        };

        const auto plainValueOf = [] (const AudioProcessorParameter& param, float normalised)
        {
            if (auto* ranged = dynamic_cast<const RangedAudioParameter*> (&param))
                return ranged->convertFrom0to1 (normalised);

            return normalised;
        };

        const auto parameterVisitor = [&] (const String& symbol,\n")

wirebank_juce_patch(client "${what}"
    "            os << \"\\trdfs:range atom:Float ;\\n\";\n"
    "            os << \"\\trdfs:range \" << rangeOf (param, param.getNumSteps()) << \" ;\\n\";\n")

wirebank_juce_patch(client "${what}"
    "                      \"\\tlv2:portProperty lv2:enumeration \" << (param.isBoolean() ? \", lv2:toggled \" : \"\") << \";\\n\"\n"
    "")

wirebank_juce_patch(client "${what}"
    "                          \"\\t\\trdf:value \" << value << \" ;\\n\"\n"
    "                          \"\\t\\trdf:value \" << plainValueOf (param, value) << \" ;\\n\"\n")

# The wrapper runs the plug-in's JUCE message thread (its timers, such as the
# parameter tree's flush, and its async calls) beside the host's threads,
# while the host makes, stores, restores and destroys the plug-in on a thread
# of its own. A parameter tree destroyed while its timer callback ran on the
# message thread could be flushed after it was freed and restart its timer
# from freed memory, a crash at the next tick; a state restored meanwhile
# raced with the flush. The wrapper now holds the message thread between two
# messages while the host makes the plug-in, saves or restores its state and
# destroys it; the lock is let go before the message thread itself stops.
wirebank_juce_patch(client "${what}"
    "    std::unique_ptr<AudioProcessor> processor = createProcessorInstance();\n"
    "    std::optional<MessageManagerLock> messageThreadHeld { std::in_place };\n\n    std::unique_ptr<AudioProcessor> processor = createProcessorInstance();\n")

wirebank_juce_patch(client "${what}"
    "        prepare (sampleRate, (int) maxBlockSize);\n    }\n"
    "        prepare (sampleRate, (int) maxBlockSize);\n        messageThreadHeld.reset();\n    }\n\n    ~LV2PluginInstance() override\n    {\n        messageThreadHeld.emplace();\n    }\n")

wirebank_juce_patch(client "${what}"
    "                            const LV2_Feature* const*)\n    {\n        MemoryBlock block;\n"
    "                            const LV2_Feature* const*)\n    {\n        const MessageManagerLock messageThreadHeldWhileStoring;\n        MemoryBlock block;\n")

wirebank_juce_patch(client "${what}"
    "                               const LV2_Feature* const*)\n    {\n        size_t size = 0;\n"
    "                               const LV2_Feature* const*)\n    {\n        const MessageManagerLock messageThreadHeldWhileRestoring;\n        size_t size = 0;\n")

wirebank_write_juce_copy("${WIREBANK_JUCE_PATCH_DIR}/juce_audio_plugin_client_LV2.cpp" "${client}")
set_property(TARGET juce_audio_plugin_client_LV2 PROPERTY INTERFACE_SOURCES
    "${WIREBANK_JUCE_PATCH_DIR}/juce_audio_plugin_client_LV2.cpp")

set(juce_host_source "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_LV2PluginFormat.cpp")
file(READ "${juce_host_source}" host)
set(what "JUCE's LV2 host (${juce_host_source})")

wirebank_juce_patch(host "${what}"
    "    const auto minimum = getValue (LV2_CORE__minimum, 0.0f);\n"
    "    const auto listsChoices = ! parsedScalePoints.empty()
                              && (typeUrid == urids.mLV2_ATOM__Int
                                  || typeUrid == urids.mLV2_ATOM__Long
                                  || typeUrid == urids.mLV2_ATOM__Bool);

    const auto minimum = getValue (LV2_CORE__minimum, 0.0f);\n")

wirebank_juce_patch(host "${what}"
    "               hasPortProperty (LV2_CORE__enumeration) },\n"
    "               listsChoices || hasPortProperty (LV2_CORE__enumeration) },\n")

wirebank_juce_patch(host "${what}"
    "lv2_atom_forge_int    (forge, (int32_t) value); }"
    "lv2_atom_forge_int    (forge, (int32_t) std::lround (value)); }")
wirebank_juce_patch(host "${what}"
    "lv2_atom_forge_long   (forge, (int64_t) value); }"
    "lv2_atom_forge_long   (forge, (int64_t) std::llround (value)); }")

# The copy sits elsewhere: its own includes name the installed folder.
wirebank_juce_patch(host "${what}" "#include \"juce_LV2Common.h\"" "#include <juce_audio_processors/format_types/juce_LV2Common.h>")
wirebank_juce_patch(host "${what}" "#include \"juce_LV2Resources.h\"" "#include <juce_audio_processors/format_types/juce_LV2Resources.h>")
wirebank_write_juce_copy("${WIREBANK_JUCE_PATCH_DIR}/juce_LV2PluginFormat.cpp" "${host}")

# The module's source includes the host by a path relative to itself: a copy
# of it beside the patched host, naming every other file it includes in the
# installed folder (the build folder's path stays out of the text, so clones
# share the compiler cache).
set(juce_processors_dir "${JUCE_MODULES_DIR}/juce_audio_processors")
file(READ "${juce_processors_dir}/juce_audio_processors.cpp" processors)
string(REGEX REPLACE "#include \"([^\"]+)\"" "#include \"${juce_processors_dir}/\\1\"" processors "${processors}")
wirebank_juce_patch(processors "JUCE's juce_audio_processors.cpp"
    "#include \"${juce_processors_dir}/format_types/juce_LV2PluginFormat.cpp\""
    "#include \"juce_LV2PluginFormat.cpp\"")
wirebank_write_juce_copy("${WIREBANK_JUCE_PATCH_DIR}/juce_audio_processors.cpp" "${processors}")

wirebank_use_juce_module_copy(juce_audio_processors)

# The X11 embedding of a hosted plug-in's window (juce_linux_XEmbedComponent.cpp),
# which the LV2 and VST3 hosts use for editors: when the embedded window of a
# fixed-size view was configured, it posted a call back to itself that ran even
# after the host closed the editor and deleted the component, and crashed. The
# call now finds the component gone and does nothing.
set(juce_gui_extra_dir "${JUCE_MODULES_DIR}/juce_gui_extra")
file(READ "${juce_gui_extra_dir}/native/juce_linux_XEmbedComponent.cpp" xembed)
wirebank_juce_patch(xembed "JUCE's X11 embedding (${juce_gui_extra_dir}/native/juce_linux_XEmbedComponent.cpp)"
    "MessageManager::callAsync ([this] {componentMovedOrResized (owner, true, true);});"
    "MessageManager::callAsync ([this, alive = Component::SafePointer<Component> (&owner)] { if (alive != nullptr) componentMovedOrResized (owner, true, true); });")
wirebank_write_juce_copy("${WIREBANK_JUCE_PATCH_DIR}/juce_linux_XEmbedComponent.cpp" "${xembed}")

file(READ "${juce_gui_extra_dir}/juce_gui_extra.cpp" gui_extra)
string(REGEX REPLACE "#include \"([^\"]+)\"" "#include \"${juce_gui_extra_dir}/\\1\"" gui_extra "${gui_extra}")
wirebank_juce_patch(gui_extra "JUCE's juce_gui_extra.cpp"
    "#include \"${juce_gui_extra_dir}/native/juce_linux_XEmbedComponent.cpp\""
    "#include \"juce_linux_XEmbedComponent.cpp\"")
wirebank_write_juce_copy("${WIREBANK_JUCE_PATCH_DIR}/juce_gui_extra.cpp" "${gui_extra}")

wirebank_use_juce_module_copy(juce_gui_extra)

# JUCE's VST3 plug-in wrapper (juce_VST3Common.h, compiled into the wrapper):
# it mapped the host's input buses into the plug-in's buffer through a copy of
# each bus's channel mapping, whose channel list is a std::vector, so every
# block allocated once per input bus on the audio thread. It now reads the
# mapping where it is.
set(juce_client_dir "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(juce_vst3_common_source "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h")
file(READ "${juce_vst3_common_source}" vst3_common)
wirebank_juce_patch(vst3_common "JUCE's VST3 bus mapping (${juce_vst3_common_source})"
    "            const auto mapping = map[busIndex];\n\n            if (! mapping.isClientActive())\n"
    "            const auto& mapping = map[busIndex];\n\n            if (! mapping.isClientActive())\n")
wirebank_write_juce_copy("${WIREBANK_JUCE_PATCH_DIR}/juce_VST3Common.h" "${vst3_common}")

# The wrapper and the module's source beside it include the copy; every other
# file they include stays the installed one.
file(READ "${juce_client_dir}/VST3/juce_VST3_Wrapper.cpp" vst3_wrapper)
string(REPLACE "#include \"../utility/" "#include \"${juce_client_dir}/utility/" vst3_wrapper "${vst3_wrapper}")
wirebank_juce_patch(vst3_wrapper "JUCE's VST3 wrapper (${juce_client_dir}/VST3/juce_VST3_Wrapper.cpp)"
    "#include <juce_audio_processors/format_types/juce_VST3Common.h>"
    "#include \"juce_VST3Common.h\"")
wirebank_write_juce_copy("${WIREBANK_JUCE_PATCH_DIR}/juce_VST3_Wrapper.cpp" "${vst3_wrapper}")

file(READ "${juce_client_dir}/juce_audio_plugin_client_VST3.cpp" vst3_client)
wirebank_juce_patch(vst3_client "JUCE's juce_audio_plugin_client_VST3.cpp"
    "#include \"VST3/juce_VST3_Wrapper.cpp\""
    "#include \"juce_VST3_Wrapper.cpp\"")
wirebank_write_juce_copy("${WIREBANK_JUCE_PATCH_DIR}/juce_audio_plugin_client_VST3.cpp" "${vst3_client}")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES
    "${WIREBANK_JUCE_PATCH_DIR}/juce_audio_plugin_client_VST3.cpp")
