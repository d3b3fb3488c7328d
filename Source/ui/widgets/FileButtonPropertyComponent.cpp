/*
 * Connects a property row's button to a replaceable file picker and writes the picked path into a
 * juce::Value held by reference.
 */
#include "ui/widgets/FileButtonPropertyComponent.h"

#include "ui/widgets/AttachedFileChooser.h"

FileButtonPropertyComponent::FileButtonPropertyComponent (const juce::String& name, juce::Value& valueToSet)
    : juce::ButtonPropertyComponent (name, true),
      buttonText (name),
      value (valueToSet)
{
    // Without modal loops the default picks nothing, so such builds need their own chooseFile. A
    // cancelled dialog also ends in the empty file.
    chooseFile = [this]
    {
       #if JUCE_MODAL_LOOPS_PERMITTED
        AttachedFileChooser chooser ("Select file to open",
                                     juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*", this);

        if (chooser.browseForFileToOpen())
            return chooser.getResult();
       #endif
        return juce::File();
    };

    // The dialog opens on the press, not on the release.
    for (auto* child : getChildren())
        if (auto* childButton = dynamic_cast<juce::Button*> (child))
            childButton->setTriggeredOnMouseDown (true);

    // Puts the text on the button through getButtonText(), an override the base constructor could
    // not have reached.
    refresh();
}

FileButtonPropertyComponent::~FileButtonPropertyComponent() = default;

juce::String FileButtonPropertyComponent::getButtonText() const
{
    return buttonText;
}

void FileButtonPropertyComponent::buttonClicked()
{
    // An unset chooseFile counts as cancelled, and the value stays as it was.
    const auto file = chooseFile ? chooseFile() : juce::File();

    // juce::Value notifies only when the path differs from the one it holds.
    if (file != juce::File())
        value = file.getFullPathName();
}
