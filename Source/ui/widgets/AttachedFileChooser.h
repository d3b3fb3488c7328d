#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Asks the user for a file or a folder with the desktop's file dialog
    (zenity), attached to the window it was opened from, so that a window
    manager opens it above that window and keeps it there. JUCE's own chooser
    attaches zenity only to a window it finds active, which none is right after
    a menu closes. Where zenity is missing, JUCE's chooser serves as before.

    Zenity's file dialog does not attach itself (it ignores its own --attach),
    so the dialog's window gets a name of its own and is made transient for
    the opener's window as soon as it appears.

    Used like juce::FileChooser, with the component that opens it. Zenity runs
    from an argument list, never through a shell. Message thread. */
class AttachedFileChooser final : private juce::Timer
{
public:
    AttachedFileChooser (const juce::String& title, const juce::File& initialFileOrDirectory = {},
                         const juce::String& filePatterns = {}, juce::Component* opener = nullptr);
    ~AttachedFileChooser() override;

   #if JUCE_MODAL_LOOPS_PERMITTED
    /** Wait in a modal loop for the user's choice; true when a file or folder was chosen. */
    bool browseForFileToOpen();
    bool browseForFileToSave (bool warnAboutOverwriting);
    bool browseForDirectory();
   #endif

    /** Opens the dialog and returns; the callback runs on the message thread
        once the user chose or cancelled (not when this goes first). flags are
        juce::FileBrowserComponent's. */
    void launchAsync (int flags, std::function<void (const AttachedFileChooser&)> callback);

    /** The chosen file or folder; none when cancelled. */
    juce::File getResult() const { return result; }

    /** What zenity is started with for these flags (program first). parentWindow
        is the X window to attach to, 0 for none; windowName the WM_CLASS
        instance name its window gets. */
    static juce::StringArray zenityCommand (int flags, const juce::String& title, const juce::File& initialFileOrDirectory,
                                            const juce::String& filePatterns, juce::uint64 parentWindow,
                                            const juce::String& windowName);

    /** The WM_CLASS instance name of this chooser's dialog window. */
    const juce::String& getWindowName() const noexcept { return windowName; }

    /** The X window of the opener's top-level window, else of the active
        top-level window, else of the main window; 0 when none is on screen. */
    static juce::uint64 windowToAttachTo (juce::Component* opener);

    /** The zenity program on the PATH; none when it is missing. */
    static juce::File findZenity();

private:
    bool start (int flags);
    void finish();
    void notify();
    void attachWhileOpen();
    void timerCallback() override;
   #if JUCE_MODAL_LOOPS_PERMITTED
    bool browse (int flags);
   #endif

    juce::String title;
    juce::File initial;
    juce::String patterns;
    juce::Component::SafePointer<juce::Component> opener;
    juce::File result;
    juce::String windowName;
    juce::uint64 parentWindow = 0;
    bool attached = false;

    juce::ChildProcess zenity;
    std::unique_ptr<juce::FileChooser> fallback;   // where zenity is missing
    std::function<void (const AttachedFileChooser&)> callback;

    JUCE_DECLARE_NON_COPYABLE (AttachedFileChooser)
};
