/*
 * Runs the import commands on tracks and files they must refuse, and checks that each refusal
 * raises exactly one warning box, answered while the command is still on the stack. A timer plays
 * the user: it fires in the message loop that the modal box runs, notes the box's text, icon and
 * the running flag, and then dismisses it. The test raises that flag just before the command and
 * lowers it just after, so the note shows whether the command was still waiting. Afterwards the
 * project and its tracks must hold nothing imported.
 */
#include "MainMenuTestHost.h"
#include "ui/GuiTestSupport.h"

#include "Support/ComponentSearch.h"
#include "Support/MessageLoop.h"

#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"

namespace
{
    /** Answers every alert window that comes up, noting what it said and
        whether the command that raised it was still waiting for it. */
    class BoxAnswerer : private juce::Timer
    {
    public:
        BoxAnswerer() { startTimer (10); }
        ~BoxAnswerer() override { stopTimer(); }

        struct Answered
        {
            juce::String description;
            juce::MessageBoxIconType icon;
            bool commandWaiting = false;
        };

        std::vector<Answered> answered;
        bool commandRunning = false;

    private:
        // JUCE timers fire on the message thread, which the command occupies. This can therefore
        // run during the command only if the box itself pumps messages; a box that did not wait
        // would leave the list empty.
        void timerCallback() override
        {
            // A box stays on the desktop for a moment after its answer, no longer modal.
            if (auto* box = wirebank::test::openAlertWindow(); box != nullptr && box->isShowing() && box->isCurrentlyModal())
            {
                answered.push_back ({ box->getDescription(), box->getAlertType(), commandRunning });
                box->exitModalState (0);
            }
        }
    };
}

// The import commands' warning boxes are modal: the command waits in the box
// until the user answers it, as it waits in the file chooser before.
TEST_F (MainMenuFixture, ImportBoxesAreModalAndAnsweredBeforeTheCommandReturns)
{
    Project::getInstance()->audioFiles.clear();
    const auto folder = home().getChildFile ("import-boxes");
    ASSERT_TRUE (folder.createDirectory());
    const auto notes = folder.getChildFile ("notes.txt");
    const auto noise = folder.getChildFile ("noise.wav");
    ASSERT_TRUE (notes.replaceWithText ("not a MIDI file"));
    ASSERT_TRUE (noise.replaceWithText ("RIFF but no sound in here"));

    struct Case
    {
        const char* what;
        bool midi;
        bool viewOpen;
        std::optional<Track::Type> track;
        juce::File chosen;
        juce::String box;
        bool asksForAFile;
    };

    // The order matters: the loop adds tracks to one navigator and removes none, so the case
    // without a track comes before any was added.
    const Case cases[] = {
        { "no track", true, false, std::nullopt, notes,
          "No Track Selected. Please select a MIDI or Instrument track before importing MIDI files.", false },
        { "audio track", true, true, Track::AUDIO, notes,
          "Invalid Track Type. MIDI files can only be imported to MIDI or Instrument tracks.", false },
        { "not a MIDI file", true, true, Track::MIDI, notes,
          "Invalid File Type. Please select a valid MIDI file (.mid or .midi)", true },
        { "unreadable audio", false, true, Track::AUDIO, noise,
          "Import Error. Failed to read audio file: noise.wav", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host.viewOpen = c.viewOpen;
        host.calls.clear();
        host.fileChoice = c.chosen;

        if (c.track.has_value())
            navigator.addTrack (*c.track, 44100.0);

        BoxAnswerer answerer;
        answerer.commandRunning = true;

        // The qualified names bypass virtual dispatch, so the base class commands run even where
        // the host overrides them.
        if (c.midi)
            host.MainMenuHost::importMidi();
        else
            host.MainMenuHost::importAudio();

        answerer.commandRunning = false;

        // An assertion, not an expectation: front() below needs an entry.
        ASSERT_EQ (answerer.answered.size(), 1u) << "one box, answered while the command ran";
        const auto& box = answerer.answered.front();
        EXPECT_EQ (box.description, c.box);
        EXPECT_EQ (box.icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_TRUE (box.commandWaiting) << "the command returned before its box was answered";
        EXPECT_EQ (host.calls.size(), c.asksForAFile ? 1 : 0) << host.calls.joinIntoString ("|");
        EXPECT_TRUE (host.messages.isEmpty()) << "nothing went through the asynchronous boxes";

        // The answered box can still be on the desktop here, and the next case's answerer could be
        // handed it instead of its own box.
        EXPECT_TRUE (wirebank::test::runMessageLoopUntil ([] { return wirebank::test::openAlertWindow() == nullptr; }, 2000))
            << "no box is left behind";
    }

    EXPECT_TRUE (Project::getInstance()->audioFiles.empty()) << "the unreadable file entered nothing";

    for (auto* track : navigator.getTracks())
        EXPECT_TRUE (track->getRegions().empty()) << "nothing was imported";
}
