/*
 * These are the default forms of the window operations behind the main menu. An import first
 * checks that it can run, then asks for a file and hands that file to FileImport through a context
 * made from the host. The auto-arrange command turns the view's loop range into samples at
 * getSampleRate(), opens a dialog and starts the arranging from the dialog's callback, after the
 * method has returned. The remaining methods pass calls on to other classes, show standard dialogs
 * or log that a feature is not available. Choosers report a cancelled dialog as an empty
 * juce::File.
 */
#include "ui/main/MainMenuHost.h"

#include "project/Project.h"
#include "project/Region.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/main/AutoArrangeAction.h"
#include "ui/main/AutoArrangeDialog.h"
#include "ui/main/BPMDetector.h"
#include "ui/main/ExamplePatches.h"
#include "ui/main/FileImport.h"
#include "ui/main/PluginBrowserComponent.h"

namespace
{
    void notAvailableYet (const juce::String& feature)
    {
        juce::Logger::writeToLog (feature + " is not available in this version yet.");
    }
}

namespace
{
    // The context holds a plain pointer to the arrangement view, possibly null, and the callback
    // refers to host, so make a new one for each call instead of storing it.
    FileImport::Context importContext (MainMenuHost& host)
    {
        // The import boxes are modal, like the choosers before them; each is
        // the command's last step, so nothing of the command follows its loop.
        return { host.getTrackNavigator(), host.getSampleRate(),
                 [&host] (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
                 {
                     host.showModalMessage (icon, title, text);
                 } };
    }
}

void MainMenuHost::importAudio()
{
    // Checked before the chooser opens, so that the user is not asked for a file that could not be
    // imported.
    if (! FileImport::canImportAudio (importContext (*this)))
        return;

    const auto file = chooseFile (FileImport::audioChooserTitle, {}, {});

    // A cancelled chooser ends the command here. Otherwise importAudio (file) makes its own
    // context, so the view and the rate are read again after the chooser's modal loop.
    if (file != juce::File())
        importAudio (file);
}

void MainMenuHost::importMidi()
{
    if (! FileImport::canImportMidi (importContext (*this)))
        return;

    const auto file = chooseFile (FileImport::midiChooserTitle,
                                  juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), FileImport::midiPatterns);

    if (file != juce::File())
        importMidi (file);
}

void MainMenuHost::importAudio (const juce::File& file) { FileImport::importAudio (importContext (*this), file); }
void MainMenuHost::importMidi (const juce::File& file)  { FileImport::importMidi (importContext (*this), file); }
void MainMenuHost::showAutoArrangeDialog()
{
    auto* view = getTrackNavigator();

    if (view == nullptr)
        return;

    // The loop range is kept in samples at the project's rate.
    auto* project = Project::getInstance();
    // 44100 is the fallback while no project exists.
    const auto projectRate = project != nullptr ? project->sampleRate.load() : 44100.0;
    const auto sampleRate = getSampleRate();
    // Going through seconds bridges the two rates: a loop start at sample 44100 of a 44100 Hz
    // project is 1 s, which becomes sample 48000 when getSampleRate() gives 48000.
    const auto loopStartSeconds = view->getLoopStart() / projectRate;
    const auto loopEndSeconds = view->getLoopEnd() / projectRate;

    // Written as a negated "greater than" so that a NaN length, as from a zero project rate, also
    // counts as no loop.
    if (! view->isLoopEnabled() || ! (loopEndSeconds - loopStartSeconds > 0.000001))
    {
        showMessage (juce::MessageBoxIconType::InfoIcon, "Auto Arrange", juce::String::fromUTF8 (noLoopText));
        return;
    }

    const auto loopStart = (juce::int64) std::llround (loopStartSeconds * sampleRate);
    const auto loopLength = (juce::int64) std::llround ((loopEndSeconds - loopStartSeconds) * sampleRate);

    // A range above the microsecond limit can still round to nothing: 0.000005 s at 48000 Hz is
    // 0.24 samples, so 0.
    if (loopLength <= 0)
        return;

    const auto tempo = project != nullptr ? (double) project->tempo.load() : 120.0;
    // Four beats to the bar: at 48000 Hz and 120 bpm a bar is 48000 / 2 * 4 = 96000 samples, so a
    // loop of 384000 samples gives 4 bars. A tempo of zero or less gives 0 bars instead of a
    // division by zero.
    const auto barLength = tempo > 0.0 ? sampleRate / (tempo / 60.0) * 4.0 : 0.0;
    const auto bars = barLength > 0.0 ? (double) loopLength / barLength : 0.0;

    auto dialog = std::make_unique<AutoArrangeDialog> ((double) loopLength / sampleRate, bars);
    dialog->setSize (420, 480);
    // Kept for the callbacks, because the unique_ptr is moved into launchDialog below.
    auto* shown = dialog.get();
    juce::Component::SafePointer<TrackNavigator> safeView (view);

    // The window is looked up when a button is pressed, since the dialog has no parent yet at this
    // point.
    const auto closeWindow = [shown]
    {
        if (auto* window = shown->findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState (0);
    };

    shown->onCancel = closeWindow;
    // Runs later, with the loop range and rate as they were when the dialog opened. It holds this
    // as a plain pointer, so the host must outlive the dialog.
    shown->onArrange = [this, shown, closeWindow, safeView, loopStart, loopLength, sampleRate]
    {
        // The choices are read before the window is told to close, because the window owns the
        // dialog.
        auto sections = shown->getSections();
        const bool placeMarkers = shown->getPlaceMarkers();
        closeWindow();

        // Fetched again, as the project may have changed or gone while the dialog was open.
        auto* projectNow = Project::getInstance();

        if (projectNow == nullptr || projectNow->getUndoManager() == nullptr)
            return;

        // safeView gives null if the view was deleted in the meantime.
        AutoArrangeAction::arrange (*projectNow->getUndoManager(), safeView.getComponent(), loopStart, loopLength,
                                    std::move (sections), placeMarkers, sampleRate,
                                    [this] (const juce::String& text) { showMessage (juce::MessageBoxIconType::InfoIcon, "Auto Arrange", text); });
    };

    launchDialog (std::move (dialog), "Auto Arrange");
}
void MainMenuHost::openPianoRoll (MidiRegion&)                      { notAvailableYet ("The piano roll"); }
void MainMenuHost::openEventEditor (MidiRegion&)                    { notAvailableYet ("The message editor"); }
void MainMenuHost::bounceSelectedRegionsInPlace (TrackNavigator& view) { view.bounceSelectedRegionsInPlace(); }

std::optional<double> MainMenuHost::detectTempo (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    return BPMDetector::detectBPM (audio, sampleRate);
}

std::unique_ptr<juce::Component> MainMenuHost::createShellConsole()
{
    notAvailableYet ("The shell console");
    return nullptr;
}

std::vector<std::pair<juce::String, juce::String>> MainMenuHost::getExamplePatches()
{
    return ExamplePatches::getAll();
}

void MainMenuHost::chooseInstrumentPlugin (std::function<void (juce::String)> onChosen)
{
    PluginBrowserComponent::show (std::move (onChosen));
}

juce::File MainMenuHost::chooseFolder (const juce::String& title)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::FileChooser chooser (title, juce::File::getSpecialLocation (juce::File::userHomeDirectory), {}, true);

    if (chooser.browseForDirectory())
        return chooser.getResult();
   #else
    juce::ignoreUnused (title);
   #endif

    return {};
}

void MainMenuHost::launchDialog (std::unique_ptr<juce::Component> content, const juce::String& title)
{
    Project::launchDialog (std::move (content), title, nullptr);
}

// Without modal loops no chooser can block here, so the result is the same empty file as after a
// cancel, and the import commands end silently.
juce::File MainMenuHost::chooseFile (const juce::String& title, const juce::File& startLocation, const juce::String& patterns)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::FileChooser chooser (title, startLocation, patterns, false);

    if (chooser.browseForFileToOpen())
        return chooser.getResult();
   #else
    juce::ignoreUnused (title, startLocation, patterns);
   #endif

    return {};
}

double MainMenuHost::getSampleRate()
{
    return Region::currentDeviceRate();
}

void MainMenuHost::showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (icon, title, text);
}

// Where modal loops are not permitted the box is asynchronous and the call returns before it is
// answered.
void MainMenuHost::showModalMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::AlertWindow::showMessageBox (icon, title, text);
   #else
    juce::AlertWindow::showMessageBoxAsync (icon, title, text);
   #endif
}
