#include "PresetFiles.h"

namespace PresetFiles
{
    juce::File userPresetFolderLocation (const juce::String& folderName)
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile (folderName)
                   .getChildFile ("Presets");
    }

    juce::File userPresetFolder (const juce::String& folderName)
    {
        const auto folder = userPresetFolderLocation (folderName);
        if (! folder.exists())
            folder.createDirectory();
        return folder;
    }

    juce::String toPlainFileName (const juce::String& name)
    {
        juce::String plain;
        for (auto character : name)
        {
            const auto isSeparator = character == '/' || character == '\\';
            plain << juce::String::charToString (isSeparator || character < 0x20 || character == 0x7f ? (juce::juce_wchar) '_'
                                                                                                   : character);
        }

        if (plain.isNotEmpty() && plain.containsOnly ("."))
            plain = juce::String::repeatedString ("_", plain.length());

        return plain;
    }

    bool isPlainFileName (const juce::String& name)
    {
        return name.isNotEmpty() && toPlainFileName (name) == name;
    }

    juce::File fileInFolder (const juce::File& folder, const juce::String& name, const juce::String& extension)
    {
        const auto file = folder.getChildFile (toPlainFileName (name) + extension);
        jassert (file.getParentDirectory() == folder);
        return file;
    }

    void sortByPathIgnoringCase (juce::Array<juce::File>& files)
    {
        std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
        {
            return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
        });
    }

    juce::Result writeXml (const juce::XmlElement& xml, const juce::File& target)
    {
        // The folder appears with the first preset written into it.
        if (const auto folder = target.getParentDirectory(); ! folder.isDirectory() && folder.createDirectory().failed())
            return juce::Result::fail ("Could not create " + folder.getFullPathName());

        // XmlElement::writeTo (File) writes a temporary file and renames it.
        if (xml.writeTo (target))
            return juce::Result::ok();
        return juce::Result::fail ("Could not write " + target.getFullPathName());
    }
}
