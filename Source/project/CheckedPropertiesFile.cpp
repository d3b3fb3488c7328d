/*
 * Decides how a properties file is opened by looking at its first line. XML text goes through the
 * application's own reader first, and only a file that passes it, or is not XML, is handed to
 * JUCE. A file that fails is moved away, so the final construction finds nothing at its path.
 */
#include "project/CheckedPropertiesFile.h"

#include "project/XmlWellFormedness.h"

namespace wirebank
{

std::unique_ptr<juce::PropertiesFile> openCheckedPropertiesFile (const juce::File& file,
                                                                 const juce::PropertiesFile::Options& options)
{
    // Only the XML form is checked; JUCE's binary form starts with a number, not '<'.
    if (file.existsAsFile())
    {
        juce::FileInputStream stream (file);
        // A file that cannot be opened gives an empty line, which counts as not XML.
        const auto first = stream.openedOk() ? stream.readNextLine().trimStart() : juce::String();

        if (first.startsWithChar ('<'))
        {
            if (const auto read = readXmlFile (file); read.result.failed())
            {
                const auto aside = file.getSiblingFile (file.getFileName() + ".damaged");
                // The move happens while this message is being built, so dropping the log line
                // would also drop the move.
                juce::Logger::writeToLog (file.getFileName() + " ignored, " + read.result.getErrorMessage() + ": "
                                          + file.getFullPathName() + (file.moveFileTo (aside) ? "; moved to " + aside.getFileName()
                                                                                             : juce::String ("; could not be moved aside")));

                // Not moved aside: it must not reach JUCE's reader all the same.
                if (file.existsAsFile())
                {
                    // An unused file name gives defaults, and doNotSave keeps that substitute from
                    // being written.
                    auto withoutFile = options;
                    withoutFile.doNotSave = true;
                    return std::make_unique<juce::PropertiesFile> (file.getNonexistentSibling(), withoutFile);
                }
            }
        }
    }

    return std::make_unique<juce::PropertiesFile> (file, options);
}

} // namespace wirebank
