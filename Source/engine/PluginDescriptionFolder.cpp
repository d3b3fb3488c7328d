/*
 * Keeps a list of plug-in descriptions as a folder with one XML file per plug-in, named after it.
 * write() gives each description a unique file name, writes the files and then deletes whatever
 * other files lie in the folder; read() loads back each file that holds a valid description. The
 * assigned name is stored inside the file too, so a list read back carries those names. A file
 * that fails stops neither of them: they go on with the rest.
 */
#include "engine/PluginDescriptionFolder.h"

#include "project/AtomicFileWriter.h"
#include "project/UserFolder.h"
#include "project/XmlWellFormedness.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

namespace PluginDescriptionFolder
{
    namespace
    {
        constexpr int maxNameBytes = 200;  // well inside a file name's 255 bytes

        // Takes the files directly in the folder, whatever their extension; subfolders are neither
        // read nor removed.
        juce::Array<juce::File> filesIn (const juce::File& folder)
        {
            return folder.findChildFiles (juce::File::findFiles, false, "*",
                                          juce::File::FollowSymlinks::yes);
        }

        // Drops whole characters until the UTF-8 size fits, so none is split: 150 two-byte
        // characters, 300 bytes, are cut to 100 for a limit of 200. maxBytes must not be negative,
        // or the loop would not end.
        juce::String cutToBytes (const juce::String& text, int maxBytes)
        {
            if ((int) text.getNumBytesAsUTF8() <= maxBytes)
                return text;

            auto result = text;
            while ((int) result.getNumBytesAsUTF8() > maxBytes)
                result = result.dropLastCharacters (1);
            return result;
        }
    }

    juce::File getFolder()
    {
        return wirebank::getUserFolder().getChildFile ("plugins");
    }

    juce::Array<juce::PluginDescription> read (const juce::File& folder)
    {
        juce::Array<juce::PluginDescription> descriptions;

        // No folder yet means an empty list, not an error.
        if (! folder.isDirectory())
            return descriptions;

        for (const auto& file : filesIn (folder))
        {
            const auto read = wirebank::readXmlFile (file);
            juce::PluginDescription description;

            // The XML is used only after the failure test. A file that parses but holds no plug-in
            // description is skipped without a log entry.
            if (read.result.failed())
                juce::Logger::writeToLog ("PluginManager: description ignored, " + read.result.getErrorMessage() + ": "
                                          + file.getFullPathName());
            else if (description.loadFromXml (*read.xml))
                descriptions.add (description);
        }

        return descriptions;
    }

    juce::String safeName (const juce::String& name)
    {
        juce::String result;

        for (auto character : name)
            result << ((character < 0x20 || character == 0x7f || character == '/' || character == '\\') ? juce::juce_wchar ('_') : character);

        while (result.contains (".."))
            result = result.replace ("..", "_");

        result = result.trim();

        // A leading dot would hide the file on Unix-like systems: ".foo" becomes "_foo".
        if (result.startsWithChar ('.'))
            result = "_" + result.substring (1);

        // Trimmed again because the cut may leave a space at the end.
        result = cutToBytes (result, maxNameBytes).trim();
        return result.isEmpty() ? juce::String ("_") : result;
    }

    juce::StringArray assignFileNames (const juce::Array<juce::PluginDescription>& descriptions)
    {
        juce::StringArray names;
        // Filled up front because names are assigned in sorted order, yet names[i] has to belong
        // to descriptions[i].
        for (int i = 0; i < descriptions.size(); ++i)
            names.add ({});
        std::set<juce::String> taken;

        const auto assign = [&] (int index)
        {
            const auto& description = descriptions.getReference (index);
            const auto base = safeName (description.name);
            auto candidate = base;

            for (int number = 1; taken.count (candidate) > 0; ++number)
            {
                // A VST3 and two AudioUnits all called Delay become "Delay" for the VST3, then
                // "Delay (AudioUnit)" and "Delay (AudioUnit 2)".
                const auto suffix = " (" + safeName (description.pluginFormatName).substring (0, 16)
                                  + (number > 1 ? " " + juce::String (number) : juce::String()) + ")";
                // The base is cut, not the suffix, so the part that makes the name unique
                // survives. The format name is limited to 16 characters, which keeps the byte
                // limit positive.
                candidate = cutToBytes (base, maxNameBytes - (int) suffix.getNumBytesAsUTF8()).trim() + suffix;
            }

            taken.insert (candidate);
            names.set (index, candidate);
        };

        // VST3 first, so each keeps the plain name; within a format by identity,
        // so the names do not depend on the order of the list.
        std::vector<int> order;
        for (int i = 0; i < descriptions.size(); ++i)
            order.push_back (i);

        const auto rank = [&descriptions] (int i)
        {
            const auto& d = descriptions.getReference (i);
            return std::make_tuple (d.pluginFormatName == "VST3" ? 0 : 1, d.pluginFormatName, d.fileOrIdentifier, d.uniqueId, d.name);
        };
        std::stable_sort (order.begin(), order.end(), [&rank] (int a, int b) { return rank (a) < rank (b); });

        for (const auto index : order)
            assign (index);

        return names;
    }

    juce::Result write (const juce::File& folder, const juce::Array<juce::PluginDescription>& descriptions)
    {
        if (const auto created = folder.createDirectory(); created.failed())
            return created;

        const auto names = assignFileNames (descriptions);
        juce::StringArray failures;

        for (int i = 0; i < descriptions.size(); ++i)
        {
            // A copy, so the caller's descriptions keep their own names.
            auto description = descriptions.getReference (i);
            description.name = names[i];

            const auto file = folder.getChildFile (names[i]);
            const auto xml = description.createXml();

            const auto written = xml != nullptr ? wirebank::AtomicFileWriter::writeXml (file, *xml)
                                                : juce::Result::fail ("no XML for " + file.getFullPathName());

            if (written.failed())
            {
                juce::Logger::writeToLog ("PluginManager: " + written.getErrorMessage() + "; the previous file is kept");
                failures.add (names[i]);
            }
        }

        // Runs after the writing, so old files go only once the new ones have been tried. names
        // also holds those that failed to write, so their previous files stay. An empty list
        // deletes every file in the folder.
        for (const auto& file : filesIn (folder))
        {
            if (names.contains (file.getFileName()))
                continue;

            if (! file.deleteFile())
            {
                juce::Logger::writeToLog ("PluginManager: could not remove the stale description " + file.getFullPathName());
                failures.add (file.getFileName());
            }
        }

        if (failures.isEmpty())
            return juce::Result::ok();

        return juce::Result::fail ("Not written or removed: " + failures.joinIntoString (", "));
    }
}
