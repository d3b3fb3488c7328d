# Three mends to JUCE 7.0.5's LV2 code, compiled from patched copies in the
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

get_target_property(processors_sources juce_audio_processors INTERFACE_SOURCES)
list(TRANSFORM processors_sources REPLACE "^${juce_processors_dir}/juce_audio_processors\\.cpp$"
    "${WIREBANK_JUCE_PATCH_DIR}/juce_audio_processors.cpp")
if(NOT "${WIREBANK_JUCE_PATCH_DIR}/juce_audio_processors.cpp" IN_LIST processors_sources)
    message(FATAL_ERROR "Could not patch JUCE's LV2 host: juce_audio_processors lists no ${juce_processors_dir}/juce_audio_processors.cpp")
endif()
set_property(TARGET juce_audio_processors PROPERTY INTERFACE_SOURCES ${processors_sources})
