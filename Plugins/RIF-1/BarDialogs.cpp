/*
 * Shared bar painting and asynchronous dialogs. The dialog functions return at once and the answer
 * arrives later in a modal callback, so the callbacks hold copies of onConfirm and a weak pointer
 * to the owner instead of references to the caller's arguments.
 */
#include "BarDialogs.h"

namespace RIF1::BarDialogs
{
    void paintBar (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom, juce::Colour outline)
    {
        g.setGradientFill (juce::ColourGradient (top, area.getCentreX(), area.getY(), bottom, area.getCentreX(), area.getBottom(), false));
        g.fillRoundedRectangle (area, 6.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (area, 6.0f, 1.0f);
    }

    juce::AlertWindow* showNamePrompt (juce::Component& owner, const juce::String& title, const juce::String& message,
                                       const juce::String& startText, const juce::String& confirmText,
                                       std::function<void (juce::String)> onConfirm)
    {
        auto* dialog = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon);
        dialog->addTextEditor ("name", startText, "Name");
        dialog->addButton (confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
        dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        // The dialog is not a child of the editor and can outlive it.
        juce::Component::SafePointer<juce::Component> ownerAlive (&owner);
        // Weak as well, because the callback reads the text field and must not touch a deleted
        // window.
        juce::Component::SafePointer<juce::AlertWindow> dialogAlive (dialog);
        // The final true makes the window delete itself on dismissal, so the returned pointer is
        // borrowed and must not be deleted or kept beyond that.
        dialog->enterModalState (true, juce::ModalCallbackFunction::create ([ownerAlive, dialogAlive, onConfirm] (int result)
        {
            if (result != 1 || ownerAlive == nullptr || dialogAlive == nullptr)
                return;
            const auto name = dialogAlive->getTextEditorContents ("name").trim();
            // A name of blanks only is empty after trimming: the prompt closes as if it was
            // cancelled.
            if (name.isNotEmpty())
                onConfirm (name);
        }), true);
        return dialog;
    }

    void showNotice (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (icon, title, message, "OK");
    }

    void askToConfirm (juce::Component& owner, const juce::String& title, const juce::String& message,
                       const juce::String& confirmText, std::function<void()> onConfirm)
    {
        // The owner is checked when the answer comes, not when the question is asked, so whatever
        // onConfirm captures needs to live only as long as the owner.
        juce::Component::SafePointer<juce::Component> ownerAlive (&owner);
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, confirmText, "Cancel", nullptr,
                                            juce::ModalCallbackFunction::create ([ownerAlive, onConfirm] (int result)
        {
            if (result == 1 && ownerAlive != nullptr)
                onConfirm();
        }));
    }
}
