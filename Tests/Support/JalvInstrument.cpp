/*
 * Brings up a JACK server, then jalv, then a probe client that sends the note and holds the
 * recording. The constructor stops at the first step that fails and leaves the reason in problem.
 * playAndRecord and quit dereference probe and jalv, so call them only when getProblem is empty,
 * and quit last, since it releases the probe.
 */
#include "Support/JalvInstrument.h"
#include "Support/SanitizerBuild.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

JalvInstrument::JalvInstrument (const juce::String& lv2Bundle, const juce::String& uri, const juce::String& clientName)
{
    jack = std::make_unique<ScopedJackServer>();
    if (! jack->isRunning())
    {
        problem = "no JACK server: " + jack->getLog();
        return;
    }

    // jalv reads commands from its standard input and quits at its end: give
    // it a pipe whose write end only this object holds (close-on-exec).
    int fds[2];
    if (::pipe2 (fds, O_CLOEXEC) != 0)
    {
        problem = "no pipe";
        return;
    }
    // dup2 clears close-on-exec on descriptor 0, so jalv inherits the read end there, but neither
    // this saved copy nor the write end.
    const auto savedStdin = ::fcntl (STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    ::dup2 (fds[0], STDIN_FILENO);

    ::setenv ("LV2_PATH", juce::File (lv2Bundle).getParentDirectory().getFullPathName().toRawUTF8(), 1);
    logFile = home.getHome().getChildFile ("jalv.log");
    // Returns once the exec has succeeded or failed, so LV2_PATH and standard input can be put
    // back right after.
    jalv = std::make_unique<ChildUnderTest> (juce::StringArray { "jalv", "-n", clientName, uri }, logFile);
    ::unsetenv ("LV2_PATH");

    ::dup2 (savedStdin, STDIN_FILENO);
    ::close (savedStdin);
    ::close (fds[0]);
    inputWriteEnd = fds[1];

    if (! jalv->isStarted())
    {
        problem = "jalv did not start";
        return;
    }

    probe = std::make_unique<JackNoteProbe> ("wirebank-probe", 4.0);
    if (! probe->isOpen())
    {
        problem = "the probe could not join the JACK server";
        return;
    }

    // Loaded once its client shows an audio output.
    juce::String error = "jalv showed no ports";
    for (int attempt = 0; attempt < 150 && jalv->isRunning(); ++attempt)
    {
        if (probe->connectTo (clientName, error))
        {
            error.clear();
            break;
        }
        juce::Thread::sleep (100);
    }
    problem = error;
    if (problem.isNotEmpty())
        problem << "\n" << getLog();
    else
        juce::Thread::sleep (1000);   // jalv activates the plug-in after showing its ports; a loaded machine takes a while
}

JalvInstrument::~JalvInstrument()
{
    // Clients go before the server: jack is declared ahead of jalv and probe, so it is destroyed
    // after them.
    probe.reset();
    if (inputWriteEnd >= 0)
        ::close (inputWriteEnd);
    if (jalv != nullptr)
        jalv->stop();
}

std::vector<float> JalvInstrument::playAndRecord (int note, int velocity, double holdSeconds)
{
    probe->playNote (note, velocity, holdSeconds);
    // At 48000 Hz this waits for 191999 samples.
    const auto wanted = (int) (4.0 * probe->getSampleRate()) - 1;
    for (int waited = 0; waited < 20000 * wirebank::test::timeScale && probe->getNumRecorded() < wanted; waited += 50)
        juce::Thread::sleep (50);
    return probe->takeRecording();
}

std::optional<int> JalvInstrument::quit()
{
    probe.reset();
    if (inputWriteEnd >= 0)
        ::close (inputWriteEnd);
    // Keeps the destructor from closing a descriptor number that may be in use again by then.
    inputWriteEnd = -1;
    return jalv->waitForExit (30000 * wirebank::test::timeScale);
}
