/*
 * Runs zenity as a child process and turns its printed path into a result, with JUCE's FileChooser
 * as the way out when zenity is missing or does not start. The modal and the asynchronous entry
 * points share start and finish and differ in how they wait: browse pumps the message loop,
 * launchAsync uses the timer. While waiting, both keep trying to attach the dialog's window to its
 * parent. finish comes after the wait, because it reads the output to its end.
 */
#include "ui/widgets/AttachedFileChooser.h"

#include "ui/widgets/WindowStacking.h"

#include <unistd.h>

namespace
{
    bool isSet (int flags, int flag) { return (flags & flag) != 0; }

    // Gives 0 for a null component and for one without a peer, which callers take as "no window".
    juce::uint64 nativeWindowOf (juce::Component* window)
    {
        auto* peer = window != nullptr ? window->getPeer() : nullptr;
        return peer != nullptr ? (juce::uint64) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()) : 0;
    }

    constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
}

AttachedFileChooser::AttachedFileChooser (const juce::String& titleToUse, const juce::File& initialFileOrDirectory,
                                          const juce::String& filePatterns, juce::Component* openerToUse)
    : title (titleToUse), initial (initialFileOrDirectory), patterns (filePatterns), opener (openerToUse)
{
    // The process id separates running instances and the counter separates choosers within one, so
    // the window lookup by name finds this dialog: the second chooser of process 4711 gets
    // "wirebank-chooser-4711-2".
    static int choosersMade = 0;
    windowName = "wirebank-chooser-" + juce::String ((int) ::getpid()) + "-" + juce::String (++choosersMade);
}

AttachedFileChooser::~AttachedFileChooser()
{
    // Neither the polling nor the dialog may outlive the chooser they report to.
    stopTimer();

    if (zenity.isRunning())
        zenity.kill();
}

juce::File AttachedFileChooser::findZenity()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");

    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
    {
        // juce::File needs an absolute path, so relative or empty PATH entries are passed over.
        if (! juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = juce::File (folder).getChildFile ("zenity");

        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }

    return {};
}

juce::uint64 AttachedFileChooser::windowToAttachTo (juce::Component* opener)
{
    if (opener != nullptr)
        if (const auto window = nativeWindowOf (opener->getTopLevelComponent()))
            return window;

    if (const auto window = nativeWindowOf (juce::TopLevelWindow::getActiveTopLevelWindow()))
        return window;

    return nativeWindowOf (WindowStacking::getMainWindow());
}

juce::StringArray AttachedFileChooser::zenityCommand (int flags, const juce::String& title, const juce::File& start,
                                                      const juce::String& filePatterns, juce::uint64 parentWindow,
                                                      const juce::String& windowName)
{
    using Flags = juce::FileBrowserComponent;
    const bool save = isSet (flags, Flags::saveMode);
    // When both kinds are allowed, files win and the dialog does not become a folder chooser.
    const bool folder = isSet (flags, Flags::canSelectDirectories) && ! isSet (flags, Flags::canSelectFiles);

    juce::StringArray command { findZenity().getFullPathName(), "--file-selection" };

    if (title.isNotEmpty())
        command.add ("--title=" + title);

    if (save)
        command.add ("--save");

    if (save && isSet (flags, Flags::warnAboutOverwriting))
        command.add ("--confirm-overwrite");

    if (folder)
        command.add ("--directory");

    // Zenity separates patterns with blanks, so "*.wrk;*.xml" becomes "*.wrk *.xml". The catch-all
    // patterns add no filter; as a plain glob, "*.*" would hide names without a dot.
    if (filePatterns.isNotEmpty() && filePatterns != "*" && filePatterns != "*.*")
        command.add ("--file-filter=" + juce::StringArray::fromTokens (filePatterns, ";,|", "\"").joinIntoString (" "));

    // The start as a path: a folder ends in a slash so that zenity opens it
    // rather than proposing its name; a file that is not there yet is proposed
    // by name in its folder.
    if (start.isDirectory())
        command.add ("--filename=" + start.getFullPathName() + "/");
    else if (start != juce::File() && start.getParentDirectory().isDirectory())
        command.add ("--filename=" + start.getFullPathName());

    if (parentWindow != 0)
        command.add ("--attach=" + juce::String (parentWindow));

    if (windowName.isNotEmpty())
        command.add ("--name=" + windowName);

    return command;
}

// Clears what an earlier run left, then launches the dialog without waiting. False tells the
// caller to use the JUCE chooser instead.
bool AttachedFileChooser::start (int flags)
{
    result = juce::File();
    attached = false;

    if (findZenity() == juce::File())
        return false;

    // opener is a SafePointer: if the component has been deleted it reads as null, and the active
    // or main window takes its place.
    parentWindow = windowToAttachTo (opener.getComponent());
    // Only standard output is captured, so warnings on the error stream cannot mix with the path.
    return zenity.start (zenityCommand (flags, title, initial, patterns, parentWindow, windowName), juce::ChildProcess::wantStdOut);
}

void AttachedFileChooser::attachWhileOpen()
{
    // The window appears some time after the process starts, so early tries may fail; each poll
    // repeats the try until one succeeds.
    if (! attached && parentWindow != 0)
        attached = WindowStacking::attachForeignWindow (windowName, parentWindow);
}

void AttachedFileChooser::finish()
{
    // Zenity prints the absolute path of the choice and exits with 0; any
    // other exit is a cancel.
    const auto output = zenity.readAllProcessOutput().trimCharactersAtEnd ("\r\n");
    // The exit code counts only once the process has ended, which can be slightly after its output
    // closes; the wait is limited to one second.
    zenity.waitForProcessToFinish (1000);

    // A cancel, a relative path or output of several lines leaves result empty, as start set it.
    if (zenity.getExitCode() == 0 && juce::File::isAbsolutePath (output) && ! output.containsChar ('\n'))
        result = juce::File (output);
}

#if JUCE_MODAL_LOOPS_PERMITTED
bool AttachedFileChooser::browse (int flags)
{
    if (! start (flags))
    {
        fallback = std::make_unique<juce::FileChooser> (title, initial, patterns, true);
        const bool chosen = fallback->showDialog (flags, nullptr);
        result = chosen ? fallback->getResult() : juce::File();
        return chosen;
    }

    // Messages are handled in slices of 20 ms, so the application's windows keep repainting while
    // the dialog is open.
    while (zenity.isRunning())
    {
        attachWhileOpen();

        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (20))
            break;
    }

    finish();
    return result != juce::File();
}

bool AttachedFileChooser::browseForFileToOpen()
{
    return browse (openFlags);
}

bool AttachedFileChooser::browseForFileToSave (bool warnAboutOverwriting)
{
    return browse (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                   | (warnAboutOverwriting ? juce::FileBrowserComponent::warnAboutOverwriting : 0));
}

bool AttachedFileChooser::browseForDirectory()
{
    return browse (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories);
}
#endif

void AttachedFileChooser::launchAsync (int flags, std::function<void (const AttachedFileChooser&)> callbackToUse)
{
    // Stored before anything opens, since both the timer path and the JUCE path deliver through
    // notify.
    callback = std::move (callbackToUse);

    if (start (flags))
    {
        startTimer (20);
        return;
    }

    // Kept as a member because the JUCE chooser must live on after this call returns, until its
    // dialog closes.
    fallback = std::make_unique<juce::FileChooser> (title, initial, patterns, true);
    fallback->launchAsync (flags, [this] (const juce::FileChooser& chooser)
    {
        result = chooser.getResult();
        notify();
    });
}

void AttachedFileChooser::timerCallback()
{
    if (zenity.isRunning())
    {
        attachWhileOpen();
        return;
    }

    // The order matters: the timer stops first so that the end is handled once, result is filled
    // before the callback reads it, and notify comes last because this object may be gone
    // afterwards.
    stopTimer();
    finish();
    notify();
}

void AttachedFileChooser::notify()
{
    // The callback may delete this chooser: it runs from the stack.
    if (auto done = std::move (callback))
        done (*this);
}
