#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Finding the controls of a window in GUI tests: direct children by type or
    text, and the alert window a dialog has put on the desktop. */
namespace wirebank::test
{
    template <typename Type>
    juce::Array<Type*> childrenOfType (juce::Component& parent)
    {
        juce::Array<Type*> found;
        for (auto* child : parent.getChildren())
            if (auto* typed = dynamic_cast<Type*> (child))
                found.add (typed);
        return found;
    }

    inline juce::Button* buttonNamed (juce::Component& parent, const juce::String& text)
    {
        for (auto* button : childrenOfType<juce::Button> (parent))
            if (button->getButtonText() == text)
                return button;
        return nullptr;
    }

    inline juce::Label* labelNamed (juce::Component& parent, const juce::String& text)
    {
        for (auto* label : childrenOfType<juce::Label> (parent))
            if (label->getText() == text)
                return label;
        return nullptr;
    }

    /** The first alert window on the desktop, or nullptr. */
    inline juce::AlertWindow* openAlertWindow()
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                return window;
        return nullptr;
    }

    /** Writes the image as a PNG into the file; false when it could not. */
    inline bool writeImage (const juce::Image& image, const juce::File& file)
    {
        if (! image.isValid() || ! file.getParentDirectory().createDirectory())
            return false;
        file.deleteFile();
        juce::FileOutputStream stream (file);
        return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    /** Writes a snapshot of the component as a PNG into the folder; false when it could not. */
    inline bool writeSnapshot (juce::Component& component, const juce::File& file)
    {
        return writeImage (component.createComponentSnapshot (component.getLocalBounds()), file);
    }
}
