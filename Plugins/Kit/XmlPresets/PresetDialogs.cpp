/*
 * Carries out the save, delete and folder actions of a preset row through three replaceable
 * function members, which the constructor fills with JUCE windows and a process call. The save and
 * delete methods return before the user has answered; the answer comes back through a callback
 * wrapped by whileAlive(), then goes to saveTypedName() or deleteConfirmed(), which call the
 * manager.
 */
#include "PresetDialogs.h"

namespace
{
    /** Calls the action with the dialogs while they still exist. */
    template <typename Action>
    auto whileAlive (const std::shared_ptr<PresetDialogs*>& lifetime, Action action)
    {
        // The lambda holds only a weak pointer, so once the destructor has reset lifetime, lock()
        // yields null and the answer is dropped.
        return [weak = std::weak_ptr<PresetDialogs*> (lifetime), action] (auto&&... arguments)
        {
            if (const auto alive = weak.lock())
                action (**alive, std::forward<decltype (arguments)> (arguments)...);
        };
    }
}

PresetDialogs::PresetDialogs (PresetManager& presetManager, juce::Component& ownerComponent)
    : manager (presetManager), owner (ownerComponent), lifetime (std::make_shared<PresetDialogs*> (this))
{
    revealFolder = [] (const juce::File& folder)
    {
        juce::ChildProcess opener;
        // The path is its own list entry, so spaces in it need no quoting. Flags of 0 capture no
        // output, and destroying opener on return does not end the started process.
        opener.start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0);
    };
    showMessageBox = [] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
    {
        juce::AlertWindow::showAsync (options, std::move (onResult));
    };
    askForPresetName = [this] (const juce::String& initialName, std::function<void (const juce::String&)> onSave)
    {
        saveWindow = std::make_unique<juce::AlertWindow> ("Save Preset", "Enter a name for the new preset:", juce::MessageBoxIconType::NoIcon);
        saveWindow->addTextEditor ("name", initialName, "Preset name:");
        saveWindow->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
        saveWindow->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // The window belongs to the dialogs: closing the editor closes it, and
        // the callback never runs after that.
        saveWindow->enterModalState (true, juce::ModalCallbackFunction::create (whileAlive (lifetime, [onSave] (PresetDialogs& dialogs, int result)
        {
            if (dialogs.saveWindow == nullptr)
                return;
            const auto typed = dialogs.saveWindow->getTextEditorContents ("name");
            // Hidden rather than deleted, because saveWindow still owns it; the next request for a
            // name or the destructor frees it.
            dialogs.saveWindow->setVisible (false);
            if (result == 1)
                onSave (typed);
        })), false);
    };
}

PresetDialogs::~PresetDialogs()
{
    // lifetime goes first, so a callback set off by destroying the window finds no dialogs.
    lifetime.reset();
    saveWindow.reset();
}

void PresetDialogs::showSaveDialog()
{
    askForPresetName (manager.currentPresetName,
                      whileAlive (lifetime, [] (PresetDialogs& dialogs, const juce::String& typed) { dialogs.saveTypedName (typed); }));
}

void PresetDialogs::saveTypedName (const juce::String& typedName)
{
    // Text of spaces alone saves nothing; other text is passed on untrimmed, since
    // saveUserPreset() trims it.
    if (typedName.trim().isNotEmpty())
        manager.saveUserPreset (typedName);
}

void PresetDialogs::showDeleteDialog()
{
    if (manager.currentIsFactory)
    {
        showMessageBox (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::WarningIcon)
                                                 .withTitle ("Cannot delete factory preset")
                                                 .withMessage ("Factory presets cannot be deleted. Save your changes as a new user preset instead.")
                                                 .withButton ("OK"),
                        nullptr);
        return;
    }

    // Copied into the callback, so the preset named in the question is the one deleted, even if
    // another is selected before the answer.
    const auto name = manager.currentPresetName;
    if (name.isEmpty())
        return;

    showMessageBox (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::QuestionIcon)
                                             .withTitle ("Delete Preset")
                                             .withMessage ("Delete user preset \"" + name + "\"?")
                                             .withButton ("Delete")
                                             .withButton ("Cancel")
                                             .withAssociatedComponent (&owner),
                    whileAlive (lifetime, [name] (PresetDialogs& dialogs, int result)
                    {
                        // Delete is the first of two buttons, for which JUCE's alert window
                        // returns 1; Cancel returns 0.
                        if (result == 1)
                            dialogs.deleteConfirmed (name);
                    }));
}

void PresetDialogs::deleteConfirmed (const juce::String& name)
{
    manager.deleteUserPreset (name);
}

void PresetDialogs::showUserFolder()
{
    const auto folder = manager.getUserPresetsFolder();
    // createDirectory() also succeeds for a folder that already exists.
    if (folder.createDirectory().wasOk())
        revealFolder (folder);
}
