/*
 * Checks how Settings reads and writes settings.xml in the user folder of a temporary home. The
 * tests seed a file and load it, save and then examine the file, or do both in turn. Loading is
 * lenient: missing attributes take their defaults, numbers out of range are clamped, and text that
 * is not well-formed XML gives the defaults throughout. A folder in place of the file is treated
 * differently: load returns false and keeps the current values, while save returns false and logs
 * the failure.
 */
#include "project/Settings.h"

#include "Support/TemporaryHome.h"

namespace
{
    // The order matters twice: it gives each value its index in Written, and it is the order in
    // which the attributes must stand in the saved file.
    const char* const attributeOrder[] = { "newTrackOutputType", "openPluginWindowAutomatically",
                                           "stretchBlockPercent", "stretchIntervalPercent",
                                           "stretchFormantPreservation", "showSplashOnStartup",
                                           "autoTrackArming" };

    // The seven attribute values in the order above, as the writer writes them.
    using Written = std::array<juce::String, 7>;

    const Written defaults { "AudioOut", "0", "0.18", "0.02", "1", "1", "0" };

    // The text is either a bare list of attributes, which the test wraps in a root element, or the
    // content of a whole file.
    struct SeededCase
    {
        const char* description;
        const char* fileText;   // null: no file at all
        Written expected;
    };

    // The attributes are inserted as they stand, so the caller supplies the quotes and any
    // escaping.
    juce::String settingsElement (const juce::String& attributes, const juce::String& root = "WirebankSettings")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " " + attributes + "/>\n";
    }
}

class SettingsFile : public TemporaryHomeTest
{
protected:
    juce::File settingsFile() const { return home().getChildFile (".Wirebank/settings.xml"); }

    void seed (const juce::String& text) const
    {
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (settingsFile().replaceWithText (text));
    }

    // Reads the file with JUCE's parser rather than through Settings, so a fault in load cannot
    // hide one in save. An absent attribute shows as "(missing)", and a file that does not parse
    // leaves all seven values empty, so neither can pass for an expected result.
    Written writtenValues() const
    {
        Written values;
        const auto xml = juce::parseXML (settingsFile());

        if (xml != nullptr)
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = xml->getStringAttribute (attributeOrder[i], "(missing)");

        return values;
    }
};

TEST_F (SettingsFile, SeededFilesAreReadLenientlyAndWrittenBackClamped)
{
    // The block is held within 0.05 to 0.3 and the interval within 0.005 to 0.08. A number is
    // taken from the start of the text, so "0.2 s" gives 0.2, while "abc" and an empty text end up
    // at the lower limit rather than the default. For the switches "yes", "True", "y" and " 1"
    // mean on; "no", "false" and "2" mean off. The output type must match in letter case, or the
    // default applies.
    const SeededCase cases[] = {
        { "no file", nullptr, defaults },
        { "all written values", "newTrackOutputType=\"AuxOut\" openPluginWindowAutomatically=\"1\" stretchBlockPercent=\"0.25\" "
                                "stretchIntervalPercent=\"0.04\" stretchFormantPreservation=\"0\" showSplashOnStartup=\"0\" autoTrackArming=\"1\"",
          { "AuxOut", "1", "0.25", "0.04", "0", "0", "1" } },
        { "output type in other letter case", "newTrackOutputType=\"auxout\"", defaults },
        { "block above range", "stretchBlockPercent=\"0.5\"", { "AudioOut", "0", "0.3", "0.02", "1", "1", "0" } },
        { "block below range", "stretchBlockPercent=\"0.01\"", { "AudioOut", "0", "0.05", "0.02", "1", "1", "0" } },
        { "block without a number", "stretchBlockPercent=\"abc\"", { "AudioOut", "0", "0.05", "0.02", "1", "1", "0" } },
        { "empty block", "stretchBlockPercent=\"\"", { "AudioOut", "0", "0.05", "0.02", "1", "1", "0" } },
        { "block with trailing text", "stretchBlockPercent=\"0.2 s\"", { "AudioOut", "0", "0.2", "0.02", "1", "1", "0" } },
        { "interval above range", "stretchIntervalPercent=\"1\"", { "AudioOut", "0", "0.18", "0.08", "1", "1", "0" } },
        { "interval below range", "stretchIntervalPercent=\"0.001\"", { "AudioOut", "0", "0.18", "0.005", "1", "1", "0" } },
        { "splash yes", "showSplashOnStartup=\"yes\"", defaults },
        { "splash True", "showSplashOnStartup=\"True\"", defaults },
        { "splash no", "showSplashOnStartup=\"no\"", { "AudioOut", "0", "0.18", "0.02", "1", "0", "0" } },
        { "splash false", "showSplashOnStartup=\"false\"", { "AudioOut", "0", "0.18", "0.02", "1", "0", "0" } },
        { "splash 2", "showSplashOnStartup=\"2\"", { "AudioOut", "0", "0.18", "0.02", "1", "0", "0" } },
        { "arming after a leading blank", "autoTrackArming=\" 1\"", { "AudioOut", "0", "0.18", "0.02", "1", "1", "1" } },
        { "arming y", "autoTrackArming=\"y\"", { "AudioOut", "0", "0.18", "0.02", "1", "1", "1" } },
        { "names are case-sensitive", "AutoTrackArming=\"1\" ShowSplashOnStartup=\"0\"", defaults },
        { "unknown attributes are ignored", "colour=\"red\" autoTrackArming=\"1\"", { "AudioOut", "0", "0.18", "0.02", "1", "1", "1" } },
        { "not XML", "autoTrackArming=1", defaults },
        { "mismatched tags", "<WirebankSettings autoTrackArming=\"1\"><open></WirebankSettings>", defaults },
        { "empty file", "", defaults },
        { "cut off inside the root tag", "<WirebankSettings stretchBlockPercent=\"0.2\"", defaults },
        { "cut off after the declaration", "<?xml version=\"1.0\"?>\n<WirebankSettings autoTrackArming=\"1\" show", defaults },
        { "attribute given twice", "<WirebankSettings autoTrackArming=\"1\" autoTrackArming=\"0\"/>", defaults },
    };

    for (const auto& c : cases)
    {
        // Adds the description to any failure message, since all cases share the same checks.
        SCOPED_TRACE (c.description);
        // The case before has saved a file, which would otherwise be read by the case that needs
        // none.
        settingsFile().deleteFile();

        if (c.fileText != nullptr)
        {
            const juce::String text (c.fileText);
            // Text that is empty, starts with "<" or has no quote is written as it stands. So
            // autoTrackArming=1 without quotes reaches the parser as something that is not XML,
            // while stretchBlockPercent="0.5" is wrapped in a root element first.
            const auto isWholeFile = text.isEmpty() || text.startsWithChar ('<') || ! text.containsChar ('"');
            seed (isWholeFile ? text : settingsElement (text));
        }

        Settings settings;
        // The result is not checked, because good and broken files go through the same loop; what
        // counts is that the save afterwards writes the expected values.
        settings.load();
        ASSERT_TRUE (settings.save());

        EXPECT_EQ (writtenValues(), c.expected);
    }
}

TEST_F (SettingsFile, AnyRootNameIsRead)
{
    seed (settingsElement ("newTrackOutputType=\"AuxOut\" autoTrackArming=\"1\"", "Preferences"));

    Settings settings;
    EXPECT_TRUE (settings.load());
    // "AuxOut" in the file corresponds to 1 in the field.
    EXPECT_EQ (settings.newTrackOutputType, 1);
    EXPECT_TRUE (settings.autoTrackArming);
}

TEST_F (SettingsFile, MissingAttributesTakeTheDefaultsNotThePreviousValues)
{
    seed (settingsElement ("stretchIntervalPercent=\"0.03\""));

    Settings settings;
    // Both values differ from the defaults, and 0.29 is within range, so only a reset by load can
    // turn it into 0.18.
    settings.autoTrackArming = true;
    settings.stretchBlockPercent = 0.29;
    settings.load();

    EXPECT_FALSE (settings.autoTrackArming);
    EXPECT_EQ (settings.stretchBlockPercent, 0.18);
    EXPECT_EQ (settings.stretchIntervalPercent, 0.03);
}

TEST_F (SettingsFile, AFolderInPlaceOfTheFileKeepsTheCurrentValues)
{
    // Makes a folder that bears the file's own name, so something exists there but cannot be read
    // as a file.
    ASSERT_TRUE (settingsFile().createDirectory().wasOk());

    Settings settings;
    // Differs from the default of true, so a load that fell back to the defaults would be noticed.
    settings.showSplashOnStartup = false;
    EXPECT_FALSE (settings.load());
    EXPECT_FALSE (settings.showSplashOnStartup);
}

TEST_F (SettingsFile, IsWrittenInAttributeOrderWithCrLfLineEnds)
{
    Settings settings;
    ASSERT_TRUE (settings.save());

    const auto xml = juce::parseXML (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("WirebankSettings"));
    ASSERT_EQ (xml->getNumAttributes(), 7);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (xml->getAttributeName (i), attributeOrder[i]);

    EXPECT_EQ (xml->getNumChildElements(), 0);

    // The raw bytes are needed here, as the parsed XML no longer tells which line ends the file
    // had.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (settingsFile().loadFileAsData (bytes));
    const auto text = bytes.toString();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once each CR LF pair is taken out, a line feed that remains must have stood without its
    // carriage return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";
}

TEST_F (SettingsFile, SavingAndLoadingReproducesEveryValueExactly)
{
    Settings written;
    // Each value set here differs from its default, so one that was not stored or not read would
    // come back as the default and fail.
    written.newTrackOutputType = 1;
    written.openPluginWindowAutomatically = true;
    // Both numbers lie within their ranges, so they are not clamped, and have enough digits to
    // expose a writer that rounds. The comparison after loading is exact.
    written.stretchBlockPercent = 0.1234567890123;
    written.stretchIntervalPercent = 0.0070000000000001;
    written.stretchFormantPreservation = false;
    written.showSplashOnStartup = false;
    written.autoTrackArming = true;
    ASSERT_TRUE (written.save());

    Settings read;
    ASSERT_TRUE (read.load());
    EXPECT_EQ (read.newTrackOutputType, 1);
    EXPECT_TRUE (read.openPluginWindowAutomatically);
    EXPECT_EQ (read.stretchBlockPercent, 0.1234567890123);
    EXPECT_EQ (read.stretchIntervalPercent, 0.0070000000000001);
    EXPECT_FALSE (read.stretchFormantPreservation);
    EXPECT_FALSE (read.showSplashOnStartup);
    EXPECT_TRUE (read.autoTrackArming);
}

TEST_F (SettingsFile, SavingCreatesTheUserFolder)
{
    // Makes sure the folder is absent beforehand; otherwise the test would not show that save
    // creates it.
    ASSERT_FALSE (home().getChildFile (".Wirebank").exists());

    EXPECT_TRUE (Settings().save());
    EXPECT_TRUE (settingsFile().existsAsFile());
}

TEST_F (SettingsFile, AFailedSaveIsReportedAndLogged)
{
    struct CapturingLogger : juce::Logger
    {
        void logMessage (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    } logger;

    // A folder that is not empty where the file should be: nothing can replace it.
    ASSERT_TRUE (settingsFile().getChildFile ("keep").create().wasOk());
    // Installed only around the save and removed before the next assertion. A failed ASSERT
    // returns at once, and JUCE would then be left with a pointer to a local object that is gone.
    juce::Logger::setCurrentLogger (&logger);
    const auto saved = Settings().save();
    juce::Logger::setCurrentLogger (nullptr);

    EXPECT_FALSE (saved);
    // One failed save gives exactly one message, and it has to name the file.
    ASSERT_EQ (logger.lines.size(), 1);
    EXPECT_TRUE (logger.lines[0].contains ("settings.xml"));
}

TEST_F (SettingsFile, TheSharedInstanceIsTheSameOnEveryCall)
{
    // Compares addresses, since two separate objects could hold equal values.
    EXPECT_EQ (&Settings::getInstance(), &Settings::getInstance());
}
