/*
 * Makes every saver in one table fail part-way through its write and checks that it reports the
 * failure, leaves the old file byte for byte the same and leaves no extra file. The file size
 * limit holds for a whole process, so the failing save runs in a child: the parent names the saver
 * and folder in two environment variables, then examines the files itself. The same table runs
 * again without the limit, to show that the saves otherwise work and are large enough. The
 * remaining tests call AtomicFileWriter directly, for leftovers of dead writers, permissions and a
 * folder in the target's place.
 */
#include "engine/PluginValidationCache.h"
#include "project/AtomicFileWriter.h"
#include "project/Settings.h"
#include "scripting/ClaudeApiKeyStore.h"
#include "ui/main/DeviceStateFile.h"
#include "ui/patch/PatchDocument.h"

#include "Support/ProcessRunner.h"
#include "Support/TemporaryHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using wirebank::AtomicFileWriter;

namespace
{
    // The parent sets both for the child alone. Without the first one, the child's test skips
    // itself in a normal run.
    constexpr const char* saverVariable = "WIREBANK_FAILING_SAVER";
    constexpr const char* folderVariable = "WIREBANK_FAILING_SAVER_FOLDER";

    // Far below what each save below writes: the write crosses it part-way.
    constexpr rlim_t fileSizeLimit = 4096;

    juce::String largeText()
    {
        // 16 characters repeated 1024 times are 16384 bytes, four times the limit.
        return juce::String::repeatedString ("0123456789abcdef", 1024);
    }

    /** A saver of the application and the file it replaces. */
    struct Saver
    {
        const char* name;
        std::function<juce::File (const juce::File& folder)> target;
        std::function<bool (const juce::File& folder)> save;
    };

    // Some savers choose their own path and ignore the folder they are given. The path is worked
    // out on each call, so it follows the home directory in force at that moment.
    juce::File userFile (const char* name)
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".Wirebank").getChildFile (name);
    }

    // Takes the stream route through AtomicFileWriter: create the stream, write, close it, then
    // commit. A return before the commit counts as a failed save.
    bool writeWav (const juce::File& target)
    {
        AtomicFileWriter file (target);
        auto stream = file.createStream();

        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));

        if (writer == nullptr)
            return false;

        // The writer owns the stream once it exists, so the unique_ptr must let go or the stream
        // would be deleted twice. When createWriterFor returns null the stream still belongs here,
        // which is why the release comes after that check.
        stream.release();
        juce::AudioBuffer<float> noise (2, 44100);
        // The fixed seed gives the same noise on each run. 44100 frames of 2 channels at 2 bytes
        // are 176400 bytes, well past the limit.
        juce::Random random (7);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (channel, i, random.nextFloat() - 0.5f);

        const bool written = writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
        // Destroying the writer completes the WAV header and closes the stream. This has to come
        // before the commit, or an unfinished file would replace the target.
        writer.reset();
        // When the samples could not be written, commit is not called at all.
        return written && file.commit().wasOk();
    }

    // The parent and the child both use this table, and the child finds its entry by name, so
    // names must be unique. In each entry, target must give the very file that save writes,
    // because the parent checks only that path and its folder.
    const std::vector<Saver>& savers()
    {
        static const std::vector<Saver> table {
            { "text",
              [] (const juce::File& folder) { return folder.getChildFile ("notes.txt"); },
              [] (const juce::File& folder) { return AtomicFileWriter::writeText (folder.getChildFile ("notes.txt"), largeText()).wasOk(); } },
            { "audio stream",
              [] (const juce::File& folder) { return folder.getChildFile ("take.wav"); },
              [] (const juce::File& folder) { return writeWav (folder.getChildFile ("take.wav")); } },
            { "patch",
              [] (const juce::File& folder) { return folder.getChildFile ("song.wrk"); },
              [] (const juce::File& folder)
              {
                  juce::ValueTree tree ("Module");
                  tree.setProperty ("name", largeText(), nullptr);
                  return PatchDocument::writeXml (tree, folder.getChildFile ("song.wrk")).wasOk();
              } },
            { "settings",
              [] (const juce::File&) { return userFile ("settings.xml"); },
              [] (const juce::File&)
              {
                  Settings settings;
                  settings.remoteControlAllowedOrigins = largeText();
                  return settings.save();
              } },
            { "audio device state",
              [] (const juce::File& folder) { return folder.getChildFile ("config.xml"); },
              [] (const juce::File& folder)
              {
                  juce::XmlElement state ("DEVICESETUP");
                  state.setAttribute ("audioOutputDeviceName", largeText());
                  return DeviceStateFile (folder.getChildFile ("config.xml")).write (state);
              } },
            { "plug-in validation cache",
              [] (const juce::File&) { return userFile ("plugin_validation_ok"); },
              [] (const juce::File&) { return PluginValidationCache::add (largeText()); } },
            { "assistant key",
              [] (const juce::File& folder) { return folder.getChildFile ("claude_api_key.txt"); },
              [] (const juce::File& folder) { return ClaudeApiKeyStore::save (largeText(), folder.getChildFile ("claude_api_key.txt")).wasOk(); } },
        };

        return table;
    }

    // Directory order is not fixed, so the names are sorted to let two listings be compared.
    // Hidden entries are included, which matters because the writer's temporary names start with a
    // dot.
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    // Forks a child that ends at once and waits for it. Without waitpid the child would stay a
    // zombie, and its pid would still count as existing.
    pid_t pidOfAProcessThatHasEnded()
    {
        const auto child = ::fork();

        // _exit skips the exit handlers and the flushing of output buffers that the child
        // inherited from the test process.
        if (child == 0)
            ::_exit (0);

        int status = 0;
        ::waitpid (child, &status, 0);
        return child;
    }
}

// Runs in a child process only (started by the test below): the process may
// write no byte past the limit, as on a full disk.
TEST (FailedWrite, SaveInALimitedProcess)
{
    const auto name = juce::SystemStats::getEnvironmentVariable (saverVariable, {});

    if (name.isEmpty())
        GTEST_SKIP() << "runs in a child process";

    // Lowering the hard limit as well means that an ordinary process cannot raise it again, so
    // this must not run in the main test process.
    const rlimit limit { fileSizeLimit, fileSizeLimit };
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limit), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write return an error, which is what the saver has to notice.
    std::signal (SIGXFSZ, SIG_IGN);

    const juce::File folder (juce::SystemStats::getEnvironmentVariable (folderVariable, {}));

    const auto found = std::find_if (savers().begin(), savers().end(), [&name] (const auto& s) { return name == s.name; });
    ASSERT_NE (found, savers().end()) << name;
    // Only the reported result is checked here; the parent checks the files after this process has
    // ended.
    EXPECT_FALSE (found->save (folder)) << "the save reported success";
}

class FailedWriteTest : public TemporaryHomeTest
{
};

TEST_F (FailedWriteTest, EverySaveReportsTheFailureKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    for (const auto& saver : savers())
    {
        SCOPED_TRACE (saver.name);
        // Each saver gets a folder of its own, for example "audio-device-state" for "audio device
        // state".
        const auto folder = home().getChildFile (juce::String (saver.name).replaceCharacter (' ', '-'));
        const auto target = saver.target (folder);
        // The parent of the target is created rather than the folder itself, since the savers with
        // a fixed path write below the home directory.
        ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());

        juce::MemoryBlock old;
        juce::Random random (3);
        // 1000 random bytes from a fixed seed resemble nothing that a saver writes, so even a
        // partly replaced file is noticed.
        old.setSize (1000);
        random.fillBitsRandomly (old.getData(), old.getSize());
        ASSERT_TRUE (target.replaceWithData (old.getData(), old.getSize()));
        // Taken after the old file is in place, so the listing after the save must match it
        // exactly.
        const auto namesBefore = namesIn (target.getParentDirectory());

        juce::StringPairArray environment;
        environment.set (saverVariable, saver.name);
        environment.set (folderVariable, folder.getFullPathName());
        const auto child = runTestInChild ("FailedWrite.SaveInALimitedProcess", environment, 60000);

        ASSERT_TRUE (child.exitCode.has_value()) << "the child died or hung:\n" << child.output;
        EXPECT_EQ (*child.exitCode, 0) << child.output;
        // A skipped test also exits with 0. Only this line of the output shows that the save was
        // really tried.
        EXPECT_TRUE (child.output.contains ("[  PASSED  ] 1 test")) << child.output;

        juce::MemoryBlock now;
        ASSERT_TRUE (target.loadFileAsData (now));
        EXPECT_TRUE (now == old) << "the old file was changed";
        EXPECT_EQ (namesIn (target.getParentDirectory()), namesBefore) << "a temporary file stayed";
    }
}

// Counterpart of the limited run: it shows that the savers fail there because of the limit. They
// can share one folder because their file names differ.
TEST_F (FailedWriteTest, WithoutTheLimitEachSaveReplacesTheFile)
{
    for (const auto& saver : savers())
    {
        SCOPED_TRACE (saver.name);
        const auto folder = home().getChildFile ("unlimited");
        const auto target = saver.target (folder);
        ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (target.replaceWithText ("old"));

        EXPECT_TRUE (saver.save (folder));
        // A file no larger than the limit would mean that the limited run never interrupted this
        // saver.
        EXPECT_GT (target.getSize(), (juce::int64) fileSizeLimit);

        for (const auto& name : namesIn (target.getParentDirectory()))
        {
            EXPECT_FALSE (AtomicFileWriter::isTemporaryFileOf (target.getSiblingFile (name), target)) << name;
        }
    }
}

TEST_F (FailedWriteTest, ASaveRemovesTheTemporaryFilesOfAWriterThatDied)
{
    const auto target = home().getChildFile ("song.wrk");
    // The pid of a process that has ended marks a leftover as abandoned, while this process's own
    // pid marks one as possibly in use.
    const auto dead = juce::String ((int) pidOfAProcessThatHasEnded());
    const auto own = juce::String ((int) ::getpid());

    // The names have the target's name, the writer's pid and eight hex digits: pid 4242 would give
    // ".song.wrk.4242-1f2e3d4c.tmp".
    const juce::StringArray left {
        ".song.wrk." + dead + "-1f2e3d4c.tmp",   // a killed save: removed
    };
    const juce::StringArray kept {
        ".song.wrk.1-1f2e3d4c.tmp",              // a live process may still write it
        ".song.wrk." + own + "-0a0b0c0d.tmp",    // so may another thread of this one
        ".song.wrk." + dead + ".tmp",            // not of the writer's naming
        ".other.wrk." + dead + "-1f2e3d4c.tmp",  // another file's
        "song.wrk.tmp",
    };

    for (const auto& name : left)
        ASSERT_TRUE (home().getChildFile (name).replaceWithText (largeText()));

    for (const auto& name : kept)
        ASSERT_TRUE (home().getChildFile (name).replaceWithText ("x"));

    // This one save must both replace the target and clear the leftovers; nothing else runs
    // between creating the files and checking them.
    ASSERT_TRUE (AtomicFileWriter::writeText (target, "new").wasOk());
    EXPECT_EQ (target.loadFileAsString(), "new");

    for (const auto& name : left)
        EXPECT_FALSE (home().getChildFile (name).exists()) << name;

    for (const auto& name : kept)
        EXPECT_TRUE (home().getChildFile (name).exists()) << name;
}

TEST_F (FailedWriteTest, AReplacedFileKeepsItsPermissionsUnlessTheSaverSetsThem)
{
    // An empty asked means that the saver states no permissions, and the new file then takes over
    // those of the old one.
    struct Case { const char* name; mode_t before; std::optional<mode_t> asked; mode_t after; };
    const Case cases[] = {
        { "kept", 0640, std::nullopt, 0640 },
        { "kept, executable", 0750, std::nullopt, 0750 },
        { "owner only", 0644, 0600, 0600 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = home().getChildFile ("file");
        ASSERT_TRUE (target.replaceWithText ("old"));
        // The mode is set explicitly because that of a newly created file depends on the process's
        // umask.
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), c.before), 0);

        ASSERT_TRUE (AtomicFileWriter::writeData (target, "new", 3, c.asked).wasOk());

        struct stat status {};
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &status), 0);
        // st_mode also holds the file type. The mask cuts it off, so 0100640 compares as 0640.
        EXPECT_EQ (status.st_mode & 07777, c.after);
        EXPECT_EQ (target.loadFileAsString(), "new");
    }
}

TEST_F (FailedWriteTest, AFolderInPlaceOfTheTargetIsAnErrorAndStaysAsItWas)
{
    const auto target = home().getChildFile ("taken");
    // Creating the inner file also creates the folder "taken", which is then not empty and cannot
    // be replaced by a rename.
    ASSERT_TRUE (target.getChildFile ("inner").create().wasOk());

    const auto written = AtomicFileWriter::writeText (target, "new");
    EXPECT_TRUE (written.failed());
    EXPECT_TRUE (written.getErrorMessage().contains (target.getFullPathName())) << written.getErrorMessage();
    EXPECT_TRUE (target.getChildFile ("inner").existsAsFile());
    // The folder is the only entry left, so the failed save has removed its temporary file too.
    EXPECT_EQ (namesIn (home()), juce::StringArray ("taken"));
}
