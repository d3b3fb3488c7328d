#include "Support/ApplicationUnderX.h"
#include "Support/TestArtifacts.h"
#include "Support/ApplicationPath.h"

ApplicationUnderX::ApplicationUnderX (juce::StringArray extraArguments, Start start)
{
    if (start == Start::afterAnEarlierOne)
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".Wirebank/plugins").createDirectory();

    outputFile = juce::File::createTempFile ("wirebank-app.log");
    extraArguments.insert (0, getApplicationPath());
    if (JackClientOpeningLock::isTestServerSet())
        jackClientOpening = std::make_unique<JackClientOpeningLock>();
    app = std::make_unique<ChildUnderTest> (extraArguments, outputFile);
}

ApplicationUnderX::~ApplicationUnderX()
{
    app = nullptr;
    jackClientOpening = nullptr;
    outputFile.deleteFile();
}

juce::String ApplicationUnderX::waitForWindow (const juce::String& title, int timeoutMs)
{
    const auto id = findWindow (title, timeoutMs);
    jackClientOpening = nullptr;
    return id;
}

juce::String ApplicationUnderX::findWindow (const juce::String& title, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    const auto quotedTitle = "\"" + title + "\"";

    while (juce::Time::getMillisecondCounter() < deadline && isRunning())
    {
        const auto tree = runProcess ({ "xwininfo", "-root", "-tree" }, 5000);

        for (const auto& line : juce::StringArray::fromLines (tree.output))
        {
            // Lines read: <id> "<title>": (<class>)  <geometry> ...
            const auto trimmed = line.trim();
            if (trimmed.startsWith ("0x") && trimmed.contains (quotedTitle + ":"))
            {
                const auto id = trimmed.upToFirstOccurrenceOf (" ", false, false);
                const auto info = runProcess ({ "xwininfo", "-id", id }, 5000);
                if (info.output.contains ("IsViewable"))
                    return id;
            }
        }

        juce::Thread::sleep (200);
    }

    return {};
}

juce::File ApplicationUnderX::takeScreenshot (const juce::String& title, const juce::String& fileName)
{
    auto folder = getTestArtifactsFolder();
    folder.createDirectory();
    auto target = folder.getChildFile (fileName);
    target.deleteFile();

    // A window may be replaced right after it first maps (a toolkit recreates
    // its peer when the title bar changes), and a loaded machine can stall a
    // capture: look the window up again before every attempt.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const auto windowId = waitForWindow (title);

        if (windowId.isEmpty())
        {
            lastScreenshotError = "no window titled \"" + title + "\" is mapped";
            continue;
        }

        const auto result = runProcess ({ "import", "-silent", "-window", windowId, target.getFullPathName() }, 30000);
        if (result.exitCode == 0 && target.existsAsFile())
            return target;

        lastScreenshotError = "import exited with "
                            + (result.exitCode ? juce::String (*result.exitCode) : juce::String ("a timeout or signal"))
                            + ": " + result.output;
        target.deleteFile();
    }

    return {};
}

