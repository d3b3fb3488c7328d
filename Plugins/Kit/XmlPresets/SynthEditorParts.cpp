/*
 * Sets up, lays out and paints the controls of a synthesizer editor, holding no state of its own:
 * each function works on the references it receives. An editor configures knobs and titles, wires
 * the preset row and fills the preset box, then calls the layout function with its bounds and the
 * paint functions from its paint code. Choices in the preset row go straight to the preset
 * manager, and the save, delete and folder buttons go to the dialogs object. The layout and the
 * painting share fixed header measures, a 70-pixel band and a 260-pixel title column, so they have
 * to change together.
 */
#include "SynthEditorParts.h"

namespace SynthEditorParts
{
    namespace
    {
        // One colour for knob captions, selector captions, the subtitle and panel titles, so that
        // they change together.
        const juce::Colour captionColour (0xff8fa8c4);
    }

    void styleTextBox (juce::Slider& slider)
    {
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff10171f));
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffd2dbe6));
    }

    void configureKnob (juce::Component& editor, Knob& knob, juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterID,
                        const juce::String& caption)
    {
        knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // The false argument leaves the value box editable, so a value can be typed as well as
        // dragged.
        knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 18);
        styleTextBox (knob.slider);
        editor.addAndMakeVisible (knob.slider);

        knob.label.setText (caption, juce::dontSendNotification);
        knob.label.setFont (juce::Font (11.0f, juce::Font::bold));
        knob.label.setColour (juce::Label::textColourId, captionColour);
        knob.label.setJustificationType (juce::Justification::centred);
        editor.addAndMakeVisible (knob.label);

        // Creating the attachment gives the slider the parameter's range and current value, so
        // parameterID must exist in apvts. The attachment refers to the slider; as the last member
        // of Knob it is destroyed first, while the slider still exists.
        knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, parameterID, knob.slider);
    }

    void styleSelectorCaption (juce::Component& editor, juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (10.5f, juce::Font::bold));
        label.setColour (juce::Label::textColourId, captionColour);
        label.setJustificationType (juce::Justification::centredLeft);
        editor.addAndMakeVisible (label);
    }

    void styleTitles (juce::Component& editor, juce::Label& title, const juce::String& titleText, juce::Label& subtitle,
                      const juce::String& subtitleText)
    {
        title.setText (titleText, juce::dontSendNotification);
        title.setFont (juce::Font (28.0f, juce::Font::bold));
        title.setColour (juce::Label::textColourId, juce::Colour (0xffe6f0ff));
        title.setJustificationType (juce::Justification::centredLeft);
        editor.addAndMakeVisible (title);

        subtitle.setText (subtitleText, juce::dontSendNotification);
        subtitle.setFont (juce::Font (12.0f, juce::Font::italic));
        subtitle.setColour (juce::Label::textColourId, captionColour);
        subtitle.setJustificationType (juce::Justification::centredLeft);
        editor.addAndMakeVisible (subtitle);
    }

    void fillPresetCombo (juce::ComboBox& combo, const PresetManager& manager)
    {
        combo.clear (juce::dontSendNotification);

        // IDs start at 1 because a ComboBox uses 0 for "nothing selected". They run on across both
        // lists: with three factory presets, the first user preset gets 4.
        int nextId = 1;
        for (const auto& [heading, list] : { std::pair { "FACTORY", &manager.factoryPresets }, std::pair { "USER", &manager.userPresets } })
        {
            // An empty list adds no heading, so no title stands over nothing.
            if (list->empty())
                continue;
            combo.addSectionHeading (heading);
            for (const auto& preset : *list)
                combo.addItem (preset.name, nextId++);
        }

        // Headings are not counted as items, so the index runs over presets alone. If a user
        // preset shares a factory preset's name, the factory one is found first; with no match the
        // box stays unselected.
        for (int index = 0; index < combo.getNumItems(); ++index)
            if (combo.getItemText (index) == manager.currentPresetName)
            {
                // A notification here would run the box's onChange and select the preset again
                // just because the list was refilled.
                combo.setSelectedId (combo.getItemId (index), juce::dontSendNotification);
                break;
            }
    }

    void layoutHeader (juce::Rectangle<int> editorBounds, const PresetRow& row)
    {
        auto header = editorBounds.removeFromTop (std::min (editorBounds.getHeight(), 70));

        // With a full-height header the title column is 212 by 54 after its margins: 38 rows for
        // the title and the remaining 16 for the subtitle.
        auto titleArea = header.removeFromLeft (std::min (header.getWidth(), 260)).reduced (24, 8);
        row.title.setBounds (titleArea.removeFromTop (std::min (38, titleArea.getHeight())));
        row.subtitle.setBounds (titleArea);

        // The pieces are cut from the right, so the order of these calls is the order on screen,
        // read backwards. Buttons and gaps take 299 pixels and the box gets the rest: an editor
        // 900 wide leaves 640 - 24 - 299 = 317.
        auto buttons = header.reduced (12, 16);
        row.folder.setBounds (buttons.removeFromRight (70));
        buttons.removeFromRight (6);
        row.remove.setBounds (buttons.removeFromRight (70));
        buttons.removeFromRight (6);
        row.save.setBounds (buttons.removeFromRight (70));
        buttons.removeFromRight (10);
        row.next.setBounds (buttons.removeFromRight (28));
        buttons.removeFromRight (3);
        row.previous.setBounds (buttons.removeFromRight (28));
        buttons.removeFromRight (8);
        row.presets.setBounds (buttons);
    }

    void connectPresetRow (juce::Component& editor, const PresetRow& row, PresetManager& manager, PresetDialogs& dialogs)
    {
        editor.addAndMakeVisible (row.presets);
        row.presets.setTextWhenNothingSelected ("Select preset...");
        // The capture binds to the combo box itself, not to row, so the PresetRow may be a
        // temporary. The box, the manager and the dialogs must stay alive as long as these
        // callbacks can run.
        row.presets.onChange = [&manager, &combo = row.presets] { manager.selectPresetByName (combo.getText()); };

        row.previous.onClick = [&manager] { manager.selectPreviousPreset(); };
        row.next.onClick = [&manager] { manager.selectNextPreset(); };
        row.save.onClick = [&dialogs] { dialogs.showSaveDialog(); };
        row.remove.onClick = [&dialogs] { dialogs.showDeleteDialog(); };
        row.folder.onClick = [&dialogs] { dialogs.showUserFolder(); };
        for (auto* button : { &row.previous, &row.next, &row.save, &row.remove, &row.folder })
            editor.addAndMakeVisible (button);
    }

    void paintBackground (juce::Graphics& g, int width, int height)
    {
        const auto w = (float) width, h = (float) height;
        g.setGradientFill ({ juce::Colour (0xff141a23), w / 2, 0, juce::Colour (0xff060a10), w / 2, h, false });
        g.fillAll();

        g.setColour (juce::Colour (0xff0c1118));
        // The band covers the gradient already painted, and the two lines below it take rows 70
        // and 71.
        g.fillRect (0.0f, 0.0f, w, std::min (h, 70.0f));
        if (width > 0)
        {
            g.setColour (juce::Colour (0xff2a3f5c));
            g.fillRect (0, 70, width, 1);
            g.setColour (juce::Colour (0x554d9eff));
            g.fillRect (0, 71, width, 1);
        }

        // Both ends have the same RGB and only the alpha falls to zero, so the underline fades out
        // without changing hue. It is fully transparent from x = 280, just before the rectangle
        // ends at 284.
        g.setGradientFill ({ juce::Colour (0xff4d9eff), 24, 60, juce::Colour (0x004d9eff), 280, 60, false });
        g.fillRect (24.0f, 58.0f, 260.0f, 1.5f);
    }

    void paintPanel (juce::Graphics& g, juce::Rectangle<float> panel, const juce::String& title, float titleWidth)
    {
        // The fill goes first, as it would otherwise cover the inner half of the outline.
        g.setColour (juce::Colour (0xff10161f));
        g.fillRoundedRectangle (panel, 8.0f);
        g.setColour (juce::Colour (0xff2a3340));
        g.drawRoundedRectangle (panel, 8.0f, 1.0f);
        g.setColour (captionColour);
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText (title, juce::Rectangle<float> (panel.getX() + 12.0f, panel.getY() + 4.0f, titleWidth, 14.0f), juce::Justification::topLeft, true);
    }
}
