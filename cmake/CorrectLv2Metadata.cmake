# cmake -DBUNDLE=<folder.lv2> -P CorrectLv2Metadata.cmake
#
# JUCE 7 writes an LV2 bundle's Turtle files (manifest.ttl, dsp.ttl, ui.ttl)
# with a few statements that the LV2 vocabularies do not allow, so
# lv2_validate rejects every bundle (parameters the wrapper itself writes
# right, see WirebankJucePatches.cmake). This rewrites only those statements
# and leaves URIs, ports, parameters, presets, state and the UI as they are:
#
# - the plug-in carries doap:maintainer and doap:release, whose domain is
#   doap:Project: the plug-in is typed doap:Project as well. Its
#   maintainer has an empty foaf:mbox <>, which resolves to dsp.ttl
#   itself, so hosts showed that file as the author's e-mail: it goes;
# - the presets' state names the property <plug-in>:Program, which nothing
#   defines: manifest.ttl declares it (an xsd:int with a label);
# - the UI lists ui:noUserResize as extension data (it is a feature, and the
#   UI's extension_data gives nothing for it) and opts:interface as an
#   optional feature (it is extension data, and is listed as such): each goes
#   from the list where it does not belong.
#
# Running it again over corrected files changes nothing. Files are replaced
# through a temporary file.

if(NOT BUNDLE OR NOT IS_DIRECTORY "${BUNDLE}")
    message(FATAL_ERROR "CorrectLv2Metadata: BUNDLE must name an LV2 bundle folder (got '${BUNDLE}')")
endif()

function(wirebank_replace_file_text path text)
    file(READ "${path}" old_text)
    if(NOT old_text STREQUAL text)
        file(WRITE "${path}.tmp" "${text}")
        file(RENAME "${path}.tmp" "${path}")
    endif()
endfunction()

set(dsp "${BUNDLE}/dsp.ttl")
if(EXISTS "${dsp}")
    file(READ "${dsp}" text)
    string(REGEX REPLACE "\n\ta (lv2:[A-Za-z]*Plugin) ;" "\n\ta \\1 , doap:Project ;" text "${text}")
    string(REPLACE "\n\t\tfoaf:mbox <> ;" "" text "${text}")
    wirebank_replace_file_text("${dsp}" "${text}")
endif()

set(manifest "${BUNDLE}/manifest.ttl")
if(EXISTS "${manifest}")
    file(READ "${manifest}" text)
    string(REGEX MATCH "<([^<> \n]*:Program)>" program "${text}")
    string(FIND "${text}" "\n${program}\n" declared)
    if(program AND declared EQUAL -1)
        string(APPEND text
            "\n${program}\n"
            "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ,\n"
            "\t\t<http://www.w3.org/2002/07/owl#DatatypeProperty> ;\n"
            "\t<http://www.w3.org/2000/01/rdf-schema#label> \"Program\" ;\n"
            "\t<http://www.w3.org/2000/01/rdf-schema#comment> \"The number of the plug-in's program that a preset selects.\" ;\n"
            "\t<http://www.w3.org/2000/01/rdf-schema#range> <http://www.w3.org/2001/XMLSchema#int> .\n")
    endif()
    wirebank_replace_file_text("${manifest}" "${text}")
endif()

set(ui "${BUNDLE}/ui.ttl")
if(EXISTS "${ui}")
    file(READ "${ui}" text)
    # [^;]* keeps each match inside one predicate's list of objects.
    string(REGEX REPLACE "(\tlv2:extensionData\n[^;]*)\t\tui:noUserResize ,\n" "\\1" text "${text}")
    string(REGEX REPLACE "(\tlv2:optionalFeature\n[^;]*)\t\topts:interface ,\n" "\\1" text "${text}")
    wirebank_replace_file_text("${ui}" "${text}")
endif()
