/*
 * Runs a chosen script file once for each counted gate. eventReceived() only counts; the timer
 * calls runPending(), which takes the count, checks where the file lies and passes it to a runner
 * shared by all instances. The path comes in through the property value or setMacroPath(), which
 * also sets the flag that lets gates be counted. Until setScriptRunner() has supplied a runner,
 * gates are used up without running anything.
 */
#include "modules/control/TriggerScriptModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

#include <climits>
#include <cstdlib>

namespace
{
    // A function-local static is built on first use, so it does not depend on the order in which
    // other static objects are initialised.
    TriggerScriptModule::ScriptRunner& scriptRunner()
    {
        static TriggerScriptModule::ScriptRunner runner;
        return runner;
    }

    // The real path with every link resolved, or an empty text when it does not exist.
    juce::String realPathOf (const juce::File& file)
    {
        char resolved[PATH_MAX];
        return ::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr ? juce::String::fromUTF8 (resolved) : juce::String();
    }
}

TriggerScriptModule::TriggerScriptModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 80, "Trigger Script");
    createProperties();
    startTimer (10);
}

TriggerScriptModule::~TriggerScriptModule()
{
    stopTimer();
    pathListener.reset();
}

juce::File TriggerScriptModule::getMacroFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".Wirebank").getChildFile ("macros");
}

// Resolving both sides first means a link a.js in the folder that points to /tmp/x.js is judged as
// /tmp/x.js and fails. A missing file or folder resolves to an empty text and gives false.
bool TriggerScriptModule::isInsideFolder (const juce::File& file, const juce::File& folder)
{
    const auto realFile = realPathOf (file);
    const auto realFolder = realPathOf (folder);

    return realFile.isNotEmpty() && realFolder.isNotEmpty() && juce::File (realFile).existsAsFile()
        && juce::File (realFile).isAChildOf (juce::File (realFolder));
}

void TriggerScriptModule::setScriptRunner (ScriptRunner runner)
{
    scriptRunner() = std::move (runner);
}

void TriggerScriptModule::setMacroPath (const juce::String& path)
{
    // Also ends the round trip with the property: setting macroValue below makes its listener call
    // back later with the same path, which stops here.
    if (path == macroPath)
        return;

    macroPath = path;
    hasMacro = path.isNotEmpty();

    if (macroValue.toString() != path)
        macroValue = path;

    repaint();
}

void TriggerScriptModule::createProperties()
{
    if (pathListener != nullptr)
        return;

    macroValue = macroPath;
    pathListener = std::make_unique<ValueCallback> (macroValue, [this] (juce::Value& v) { setMacroPath (v.toString()); });
}

juce::Array<juce::PropertyComponent*>* TriggerScriptModule::getProperties()
{
    properties.clear();

    juce::StringArray texts { "(none)" };
    juce::Array<juce::var> values { juce::var (juce::String()) };
    const auto folder = getMacroFolder();

    if (folder.isDirectory())
    {
        auto files = folder.findChildFiles (juce::File::findFiles, true, "*.js");
        // Natural order puts a2.js before a10.js and ignores case. The sort is stable, so equal
        // file names from different subfolders keep the order in which they were found.
        std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
        {
            return a.getFileName().compareNatural (b.getFileName(), false) < 0;
        });

        for (const auto& file : files)
        {
            // The list shows the path below the folder, which tells equal names apart, while the
            // property stores the full path that is run.
            texts.add (file.getRelativePathFrom (folder));
            values.add (file.getFullPathName());
        }
    }

    properties.add (new juce::ChoicePropertyComponent (macroValue, "Macro", texts, values));
    return &properties;
}

void TriggerScriptModule::eventReceived (Event* event)
{
    const std::unique_ptr<Event> owned (event);

    // Gates that arrive without a macro are dropped here, so choosing one later does not run them.
    if (owned == nullptr || owned->type != Event::GATE || owned->name != "gate on" || ! hasMacro.load())
        return;

    pendingRuns.fetch_add (1);
}

void TriggerScriptModule::runPending()
{
    // Takes the whole count and zeroes it in one step; gates arriving during the loop wait for the
    // next call.
    for (auto runs = pendingRuns.exchange (0); runs > 0; --runs)
    {
        // Looked at before each run, since a script may change the path; once it is empty, the
        // remaining runs are dropped.
        if (macroPath.isEmpty())
            return;

        const juce::File file (macroPath);

        // A patch is outside input: only the user's own macros run.
        if (! isInsideFolder (file, getMacroFolder()))
        {
            juce::Logger::writeToLog ("Trigger Script: refusing to run " + macroPath + ", which is not a script in "
                                      + getMacroFolder().getFullPathName());
            continue;
        }

        if (auto& runner = scriptRunner())
            runner (file);
    }
}

void TriggerScriptModule::timerCallback()
{
    runPending();
}

void TriggerScriptModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
    g.setFont (juce::Font (12.0f, macroPath.isEmpty() ? juce::Font::italic : juce::Font::plain));
    g.drawFittedText (macroPath.isEmpty() ? juce::String ("(no macro)") : juce::File (macroPath).getFileNameWithoutExtension(),
                      6, getHeight() - 22, getWidth() - 12, 18, juce::Justification::centred, 1);
}

void TriggerScriptModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "G", "Gate event input - gate-on fires the selected macro.", true } });
}

juce::String TriggerScriptModule::getCategory()   { return "MIDI"; }
