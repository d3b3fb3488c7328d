#pragma once

#include <juce_core/juce_core.h>

/** File helpers shared by the plug-ins' preset managers: names that stay
    inside the preset folder, the folder order that ignores letter case and
    writing an XML preset through a temporary file. Any thread. */
namespace PresetFiles
{
    /** userApplicationData / folder name / "Presets", created when missing
        (~/.config/<folder name>/Presets on Linux): for saving and showing the
        folder, never for listing. */
    juce::File userPresetFolder (const juce::String& folderName);

    /** The same folder, not created: for listing, which must write nothing. */
    juce::File userPresetFolderLocation (const juce::String& folderName);

    /** Longest plain file name in UTF-8 bytes: room for an extension within
        the 255 bytes a Linux file name may have. */
    constexpr int maxNameBytes = 200;

    /** The name as a plain file name: path separators and control characters
        become underscores, and a name made only of dots becomes underscores,
        so the name never reaches outside its folder; cut after maxNameBytes
        (a name read from a file may be of any length). Linear time. */
    juce::String toPlainFileName (const juce::String& name);

    /** True when the name is not empty and already a plain file name. */
    bool isPlainFileName (const juce::String& name);

    /** folder / (plain name + extension): always a direct child of the folder. */
    juce::File fileInFolder (const juce::File& folder, const juce::String& name, const juce::String& extension);

    /** Sorts by full path, comparing letters without regard to case (the
        order the Finder shows); Linux file names themselves are case-sensitive. */
    void sortByPathIgnoringCase (juce::Array<juce::File>& files);

    /** True for a regular file (after links) of at most maxBytes: a FIFO
        would block whoever opens it, a device or a huge file whoever reads it.
        Checked before a preset, kit, pattern or sample file is opened. */
    bool isReadableRegularFile (const juce::File& file, juce::int64 maxBytes);

    /** Writes the XML in JUCE's default text format through a temporary file,
        creating the target's folder when missing; fails without touching an
        existing target. */
    juce::Result writeXml (const juce::XmlElement& xml, const juce::File& target);
}
