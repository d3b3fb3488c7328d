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

namespace
{
    /** The process that made an X window, from the _NET_WM_PID property
        toolkits set on their windows; 0 when the window does not say. */
    pid_t windowProcess (const juce::String& windowId)
    {
        // Reads: _NET_WM_PID(CARDINAL) = 1234
        const auto property = runProcess ({ "xprop", "-id", windowId, "_NET_WM_PID" }, 5000).output;
        return property.contains ("=") ? (pid_t) property.fromLastOccurrenceOf ("=", false, false).trim().getIntValue() : 0;
    }

    /** Whether the process is the ancestor or one of its descendants (the
        application's file choosers run in a child process of their own). */
    bool isOrDescendsFrom (pid_t process, pid_t ancestor)
    {
        for (int depth = 0; process > 1 && depth < 64; ++depth)
        {
            if (process == ancestor)
                return true;

            // /proc/<pid>/stat reads: pid (name) state ppid ...; the name may hold spaces.
            const auto stat = juce::File ("/proc/" + juce::String (process) + "/stat").loadFileAsString();
            process = (pid_t) stat.fromLastOccurrenceOf (")", false, false).trim()
                                  .fromFirstOccurrenceOf (" ", false, false).getIntValue();
        }

        return false;
    }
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

                // Tests that run side by side share the display: another
                // test's application shows a window of the same title.
                const auto owner = windowProcess (id);
                if (owner != 0 && ! isOrDescendsFrom (owner, app->getPid()))
                    continue;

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

