#include "ui/main/MainMenuHost.h"

#include "ui/main/PluginBrowserComponent.h"

namespace
{
    void notAvailableYet (const juce::String& feature)
    {
        juce::Logger::writeToLog (feature + " is not available in this version yet.");
    }
}

void MainMenuHost::importAudio()                                    { notAvailableYet ("Import Audio"); }
void MainMenuHost::importMidi()                                     { notAvailableYet ("Import MIDI"); }
void MainMenuHost::showAutoArrangeDialog()                          { notAvailableYet ("Auto Arrange"); }
void MainMenuHost::openPianoRoll (MidiRegion&)                      { notAvailableYet ("The piano roll"); }
void MainMenuHost::openEventEditor (MidiRegion&)                    { notAvailableYet ("The message editor"); }
void MainMenuHost::bounceSelectedRegionsInPlace (TrackNavigator&)   { notAvailableYet ("Bounce in Place"); }

std::optional<double> MainMenuHost::detectTempo (const juce::AudioBuffer<float>&, double)
{
    notAvailableYet ("Tempo detection");
    return std::nullopt;
}

std::unique_ptr<juce::Component> MainMenuHost::createShellConsole()
{
    notAvailableYet ("The shell console");
    return nullptr;
}

std::vector<std::pair<juce::String, juce::String>> MainMenuHost::getExamplePatches()
{
    return {};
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

void MainMenuHost::showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (icon, title, text);
}
