/*
 * Builds the window from five child components and carries changes between them and the processor.
 * An edit in the step lane or control panel goes through patternEdited, which marks the pattern
 * dirty and refreshes the displays. A loaded preset, restored state or chosen pattern goes through
 * stateApplied, which refreshes without marking anything dirty.
 */
#include "RIF1AudioProcessorEditor.h"

RIF1AudioProcessorEditor::RIF1AudioProcessorEditor (RIF1AudioProcessor& owner)
    : AudioProcessorEditor (owner),
      processor (owner),
      presetBar (owner.presetManager),
      visualiser (owner.engine),
      controlPanel (owner.engine),
      patternBar (owner.patternManager),
      stepLane (owner.engine)
{
    setLookAndFeel (&lookAndFeel);
    for (auto* child : std::initializer_list<juce::Component*> { &presetBar, &visualiser, &controlPanel, &patternBar, &stepLane })
        addAndMakeVisible (child);

    stepLane.onPatternEdited = [this] { patternEdited(); };
    controlPanel.onPatternEdited = [this] { patternEdited(); };
    processor.presetManager.onStateApplied = [this] { stateApplied(); };

    // A pattern chosen in the pattern bar moves the steps knob and the displays too.
    const auto patternChanged = [this]
    {
        patternBar.rebuildCombo();
        stateApplied();
    };
    // Assigned after patternBar is constructed, so this handler is the one in force, and it has to
    // rebuild the bar's combo itself.
    processor.patternManager.onPatternChanged = patternChanged;

    setResizable (false, false);
    // Setting the size triggers resized, which places the children, so it comes last.
    setSize (920, 696);
}

RIF1AudioProcessorEditor::~RIF1AudioProcessorEditor()
{
    // The processor outlives the editor, and this callback captures the editor's this pointer.
    processor.presetManager.onStateApplied = nullptr;
    // lookAndFeel is a member and is destroyed before the Component base, which must not still
    // refer to it.
    setLookAndFeel (nullptr);
}

void RIF1AudioProcessorEditor::patternEdited()
{
    processor.patternManager.markDirty();
    controlPanel.refreshFromEngine();
    stepLane.repaint();
    visualiser.repaint();
}

void RIF1AudioProcessorEditor::stateApplied()
{
    controlPanel.refreshFromEngine();
    stepLane.repaint();
    visualiser.repaint();
}

// At 920 x 696 the visualiser spans y 68 to 348, the control panel 358 to 536, the pattern bar 542
// to 576 and the step lane 576 to 684. The control panel takes what the others leave, so a change
// to any other height changes the panel's.
void RIF1AudioProcessorEditor::resized()
{
    auto bounds = getLocalBounds();
    const auto header = bounds.removeFromTop (std::min (getHeight(), 62));
    headerArea = header.reduced (12, 8);
    presetBar.setBounds (headerArea.withTrimmedLeft (std::min (250, headerArea.getWidth())).reduced (4, 0));

    auto rest = bounds.reduced (12, 0);
    rest.removeFromTop (6);
    visualiser.setBounds (rest.removeFromTop (280));
    rest.removeFromTop (10);
    // Takes 120 from the bottom but uses the upper 108, which leaves a 12 pixel margin under the
    // lane.
    stepLane.setBounds (rest.removeFromBottom (120).removeFromTop (108));
    patternBar.setBounds (rest.removeFromBottom (34));
    rest.removeFromBottom (6);
    controlPanel.setBounds (rest);
}

void RIF1AudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff141a23), 0.0f, 0.0f, juce::Colour (0xff080b11), 0.0f, (float) getHeight(), false));
    g.fillAll();
    // A radial glow centred 120 pixels above the window. Its radius is 400, the distance to the
    // second point, and only the opacity fades because both colours share the same RGB.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x184d9eff), width / 2.0f, -120.0f,
                                             juce::Colour (0x004d9eff), width / 2.0f, 280.0f, true));
    g.fillAll();

    const auto header = headerArea.toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1d2533), header.getCentreX(), header.getY(),
                                             juce::Colour (0xff10141d), header.getCentreX(), header.getBottom(), false));
    g.fillRoundedRectangle (header, 8.0f);
    g.setColour (juce::Colour (0xff262e3a));
    g.drawRoundedRectangle (header, 8.0f, 1.0f);

    // Title positions are offsets from headerArea, which resized sets; it also keeps the left 250
    // pixels of the header free of the preset bar.
    const auto x = headerArea.getX(), y = headerArea.getY();
    g.setColour (juce::Colour (0xff9fd0ff));
    g.setFont (juce::Font (24.0f, juce::Font::bold));
    g.drawText ("RIF-1", juce::Rectangle<int> (x + 16, y + 8, 92, 28), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff4d9eff));
    g.fillRect (juce::Rectangle<int> (x + 106, y + 14, 1, 22));

    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.setColour (juce::Colour (0xffd8e6ff));
    g.drawText ("VELOUR", juce::Rectangle<int> (x + 116, y + 12, 70, 12), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff8aa6cc));
    g.drawText ("ARPEGGIATOR", juce::Rectangle<int> (x + 116, y + 24, 140, 12), juce::Justification::centredLeft, true);
}
