/*
 * Runs the file chooser against a small shell script that stands in for zenity, so the whole route
 * through a child process is exercised without a dialog. The fixture puts the script first on the
 * PATH and opens a real desktop window for the dialog to attach to. A test prepares the reply
 * file, lets the chooser run, then compares the result and the arguments the script recorded. A
 * missing reply file means a cancel. The asynchronous test also has to run the message loop, since
 * its callback arrives there.
 */
#include "Support/TemporaryHome.h"

#include "ui/widgets/AttachedFileChooser.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    /** A zenity of the test's own first on the PATH: it writes the arguments
        it was given, one a line, and answers with the file named in its
        reply file, or cancels (exit 1) when there is none. */
    class FakeZenity : public TemporaryHomeTest
    {
    protected:
        FakeZenity()
        {
            // Read before the PATH is changed, because the destructor puts this value back for the
            // tests that follow in the same process.
            previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
            folder.createDirectory();
            const auto script = folder.getChildFile ("zenity");
            // The paths stand in single quotes, so a space in the home folder does not split them.
            // The arguments are recorded before the reply is looked for, which means a cancelled
            // run leaves them behind too.
            script.replaceWithText ("#!/bin/sh\n"
                                    "printf '%s\\n' \"$@\" > '" + arguments.getFullPathName() + "'\n"
                                    "[ -f '" + reply.getFullPathName() + "' ] || exit 1\n"
                                    "cat '" + reply.getFullPathName() + "'\n",
                                    false, false, "\n");
            // A freshly written file is not executable, and the script could not be started
            // without this.
            script.setExecutePermission (true);
            ::setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);

            window.setBounds (0, 0, 200, 100);
            window.addAndMakeVisible (opener);
            // Only a component on the desktop has a native peer, and openerWindow() reads the
            // window's handle from it. The opener is a child, so the chooser has to find the
            // window it sits in.
            window.addToDesktop (0);
        }

        ~FakeZenity() override
        {
            window.removeFromDesktop();
            ::setenv ("PATH", previousPath.toRawUTF8(), 1);
        }

        // The last line break is trimmed so that it does not count as a further, empty argument.
        // An argument that itself held a line break would come back as two.
        juce::StringArray argumentsGiven() const { return juce::StringArray::fromLines (arguments.loadFileAsString().trimEnd()); }

        juce::String openerWindow() const
        {
            // On Linux the native handle is the window's id held in a pointer type, so it is
            // turned into a number and written in decimal, as the --attach argument expects it.
            return juce::String ((juce::uint64) reinterpret_cast<juce::pointer_sized_uint> (window.getPeer()->getNativeHandle()));
        }

        juce::File folder { home().getChildFile ("bin") };
        juce::File arguments { home().getChildFile ("arguments.txt") };
        juce::File reply { home().getChildFile ("reply.txt") };
        juce::String previousPath;
        juce::Component window, opener;
    };
}

TEST_F (FakeZenity, EachChoiceReachesZenityAsWrittenAttachedToTheOpenersWindow)
{
    ASSERT_EQ (AttachedFileChooser::findZenity(), folder.getChildFile ("zenity"));
    // openerWindow() dereferences the peer, so the test stops here if there is none.
    ASSERT_NE (window.getPeer(), nullptr);

    const auto songs = home().getChildFile ("My Songs");
    ASSERT_TRUE (songs.createDirectory());
    const auto unsaved = songs.getChildFile ("new song.wrk");
    // Quotes, $(...), backticks, ; and & would mean something to a shell. Passed on as one plain
    // argument, the title has to arrive character for character.
    const auto hostileTitle = juce::String ("Save \"it\" $(touch gotcha); `rm -rf x` & more");

    struct Case
    {
        const char* name;
        int mode;   // 0 open, 1 save, 2 folder
        juce::String title;
        juce::File start;
        juce::String patterns;
        // Compared as a whole list, so the order of the arguments counts as well as their text.
        juce::StringArray expected;   // after the program
    };

    const auto attach = "--attach=" + openerWindow();
    // The three rows cover the optional arguments. "*.xml;*.wrk" becomes one filter with a space
    // between the patterns, while "*" and an empty pattern give no filter. A start folder ends in
    // "/", a start file is passed as it is, and an empty start gives no --filename.
    const Case cases[] = {
        { "open", 0, "Select file to open", songs, "*.xml;*.wrk",
          { "--file-selection", "--title=Select file to open", "--file-filter=*.xml *.wrk", "--filename=" + songs.getFullPathName() + "/", attach } },
        { "save with shell characters in the title", 1, hostileTitle, unsaved, "*",
          { "--file-selection", "--title=" + hostileTitle, "--save", "--confirm-overwrite", "--filename=" + unsaved.getFullPathName(), attach } },
        { "folder", 2, "Select stems", {}, {},
          { "--file-selection", "--title=Select stems", "--directory", attach } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto chosen = songs.getChildFile ("chosen by the user.wrk");
        // The answer ends in a line break and has spaces in its name: the break must be dropped
        // and the spaces kept.
        ASSERT_TRUE (reply.replaceWithText (chosen.getFullPathName() + "\n"));

        AttachedFileChooser chooser (c.title, c.start, c.patterns, &opener);
        const bool picked = c.mode == 0 ? chooser.browseForFileToOpen()
                          : c.mode == 1 ? chooser.browseForFileToSave (true)
                                        : chooser.browseForDirectory();

        EXPECT_TRUE (picked);
        EXPECT_EQ (chooser.getResult(), chosen);
        auto expected = c.expected;
        // The window name is known only once the chooser exists, so this last argument is added
        // here and not in the table.
        expected.add ("--name=" + chooser.getWindowName());
        EXPECT_EQ (argumentsGiven(), expected);
        EXPECT_FALSE (home().getChildFile ("gotcha").exists());
    }
}

TEST_F (FakeZenity, ACancelOrAnAnswerThatIsNotAPathChoosesNothing)
{
    AttachedFileChooser chooser ("Select file to open", {}, {}, &opener);

    // The script succeeds here, yet a path that does not start at the root is refused and counts
    // as no choice.
    ASSERT_TRUE (reply.replaceWithText ("relative/path.wrk\n"));
    EXPECT_FALSE (chooser.browseForFileToOpen());
    EXPECT_EQ (chooser.getResult(), juce::File());

    // A choice first, then a cancel: the cancel forgets it.
    ASSERT_TRUE (reply.replaceWithText ("/tmp/a.wrk\n"));
    EXPECT_TRUE (chooser.browseForFileToOpen());
    // With no reply file the script exits with 1, as a cancel. The chooser is the one that just
    // held /tmp/a.wrk, so an old result would show.
    ASSERT_TRUE (reply.deleteFile());
    EXPECT_FALSE (chooser.browseForFileToOpen());
    EXPECT_EQ (chooser.getResult(), juce::File());
}

TEST_F (FakeZenity, AnAsynchronousChoiceArrivesOnceAndAGoneChooserCallsNobody)
{
    ASSERT_TRUE (reply.replaceWithText ("/tmp/bounce.wav\n"));
    int calls = 0;
    juce::File result;

    auto chooser = std::make_unique<AttachedFileChooser> ("Select output file for bounce", juce::File(), "*.wav", &opener);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                          [&] (const AttachedFileChooser& done) { ++calls; result = done.getResult(); });

    // Waits in steps of 20 ms and ends with the first call; the limit is stretched by timeScale
    // for slower builds.
    for (int waited = 0; waited < 10000 * wirebank::test::timeScale && calls == 0; waited += 20)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // Keeps the loop running a little longer, so that a second call would be counted.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (result, juce::File ("/tmp/bounce.wav"));
    EXPECT_TRUE (argumentsGiven().contains ("--save"));

    // Deleted while the dialog is open: the dialog goes and nothing is called.
    calls = 0;
    chooser = std::make_unique<AttachedFileChooser> ("Select output file for bounce", juce::File(), "*.wav", &opener);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [&] (const AttachedFileChooser&) { ++calls; });
    // No message is handled between the launch and this line, so the chooser goes before a
    // callback could be delivered.
    chooser = nullptr;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (calls, 0);
}
