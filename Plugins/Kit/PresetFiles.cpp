/*
 * Turns preset names into files inside one folder, then checks, sorts and writes such files. A
 * name goes through toPlainFileName() before fileInFolder() joins it to the folder, so its
 * characters cannot add path steps. The functions share no state, so each can be called on its
 * own.
 */
#include "PresetFiles.h"

#include <sys/stat.h>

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
        // Built in one pass into a buffer: a name read from a file may be megabytes long.
        std::vector<juce::juce_wchar> plain;
        size_t utf8Bytes = 0;
        bool onlyDots = true;
        for (auto character : name)
        {
            const auto isSeparator = character == '/' || character == '\\';
            const auto kept = isSeparator || character < 0x20 || character == 0x7f ? (juce::juce_wchar) '_' : character;
            utf8Bytes += juce::CharPointer_UTF8::getBytesRequiredFor (kept);
            // Tested before the append, so the cut falls between whole characters: after 199 bytes
            // a two-byte character would make 201, and it is dropped with all that follows.
            if (utf8Bytes > (size_t) maxNameBytes)
                break;
            plain.push_back (kept);
            onlyDots = onlyDots && kept == '.';
        }

        // Turns ".." into "__", since getChildFile() would take the dots as the parent folder. An
        // empty name also gets here, has nothing to fill and stays empty.
        if (onlyDots)
            std::fill (plain.begin(), plain.end(), (juce::juce_wchar) '_');

        plain.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (plain.data()));
    }

    bool isPlainFileName (const juce::String& name)
    {
        // A name over maxNameBytes comes back shorter, so it fails the comparison too.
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
        // Paths that differ only in case compare equal, and the stable sort keeps them in their
        // incoming order.
        std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
        {
            return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
        });
    }

    bool isReadableRegularFile (const juce::File& file, juce::int64 maxBytes)
    {
        struct stat info {};
        // stat() follows links, so a missing file and a dangling link both fail here.
        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return false;
        return S_ISREG (info.st_mode) && (juce::int64) info.st_size <= maxBytes;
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
