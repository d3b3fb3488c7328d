/*
 * Builds the window, ties its controls to the processor's parameters and passes the rendered
 * output on to the scope. The knob table fixes one order that the knobs, their attachments and the
 * column layout share. resized computes the four section rectangles, and paint draws the panels
 * from them, so layout has to run before painting shows anything there. AUDITION presses travel to
 * the audio thread through atomics, and the timer brings samples and the note count back the same
 * way.
 */
#include "LO1AudioProcessorEditor.h"

namespace
{
    struct KnobSpec { const char* label; const char* parameterId; };
    // An entry's place is its index in knobs and sliderAttachments and decides its panel: 0 to 3
    // oscillators, 4 to 7 filter, 8 to 10 amp, 11 to 13 master. Moving an entry therefore moves
    // the knob on screen too. The octave is absent because it uses a combo box.
    constexpr KnobSpec knobSpecs[LO1AudioProcessorEditor::numKnobs] {
        { "TONE", "tone" }, { "DRIVE", "drive" }, { "SUB", "subLevel" }, { "NOISE", "noiseLevel" },
        { "CUTOFF", "cutoff" }, { "RESO", "resonance" }, { "ENV AMT", "envAmount" }, { "DECAY", "filterDecay" },
        { "ATTACK", "ampAttack" }, { "SUSTAIN", "ampSustain" }, { "RELEASE", "ampRelease" },
        { "GLIDE", "glide" }, { "WARMTH", "warmth" }, { "OUTPUT", "output" },
    };

    // Decoded explicitly because a juce::String made from a plain char pointer expects ASCII.
    const juce::String middleDot = juce::String::fromUTF8 ("\xc2\xb7");
}

LO1AudioProcessorEditor::LO1AudioProcessorEditor (LO1AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      audioProcessor (owner),
      presetBar (owner.presetManager),
      keyboard (owner.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (presetBar);
    addAndMakeVisible (scope);
    const auto sampleRate = owner.getSampleRate();
    // The processor reports 0 until the host has prepared it, so a window opened before that
    // starts with 48000.
    scope.setSampleRate (sampleRate > 0.0 ? sampleRate : 48000.0);

    addAndMakeVisible (keyboard);
    keyboard.setKeyWidth (16.0f);
    keyboard.setLowestVisibleKey (24);
    // This names note 60 C4, which makes the lowest visible key, 24, C1 and the AUDITION note, 36,
    // C2.
    keyboard.setOctaveForMiddleC (4);
    keyboard.setAvailableRange (0, 127);
    keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xffe2eaf2));
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, juce::Colour (0xd94d9eff));
    keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, juce::Colour (0x4c4d9eff));

    auditionButton.setTriggeredOnMouseDown (true);
    // A click callback reports one moment, but AUDITION needs both press and release to hold its
    // note, so the editor listens to the button's mouse events itself.
    auditionButton.addMouseListener (this, false);
    addAndMakeVisible (auditionButton);

    for (size_t i = 0; i < knobs.size(); ++i)
        configureKnob (knobs[i], knobSpecs[i].label);

    addAndMakeVisible (octaveBox);
    // The items must exist before the attachment is made, because it selects the entry for the
    // current value by its place in the list.
    octaveBox.addItemList ({ "-2", "-1", " 0", "+1", "+2" }, 1);
    octaveBox.setJustificationType (juce::Justification::centred);

    // Each attachment gives its slider the parameter's range and current value, then keeps the two
    // in step for as long as it lives.
    for (size_t i = 0; i < knobs.size(); ++i)
        sliderAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            owner.apvts, knobSpecs[i].parameterId, knobs[i].slider);
    octaveAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (owner.apvts, "octave", octaveBox);

    // Setting the size calls resized at once, which places the children added above.
    setSize (1080, 720);
    setResizable (false, false);
    startTimer (22);
}

LO1AudioProcessorEditor::~LO1AudioProcessorEditor()
{
    // The timer stops first so that no tick reaches a half-dismantled window. The attachments go
    // next, while the controls they listen to still exist.
    stopTimer();
    auditionButton.removeMouseListener (this);
    octaveAttachment.reset();
    for (auto it = sliderAttachments.rbegin(); it != sliderAttachments.rend(); ++it)
        it->reset();
    // The look-and-feel is a member and dies before the Component base, which must not be left
    // pointing at it.
    setLookAndFeel (nullptr);
}

void LO1AudioProcessorEditor::configureKnob (KnobControl& knob, const juce::String& labelText)
{
    addAndMakeVisible (knob.label);
    knob.label.setText (labelText, juce::dontSendNotification);
    knob.label.setJustificationType (juce::Justification::centred);
    knob.label.setFont (juce::Font (11.0f, juce::Font::bold));
    knob.label.setColour (juce::Label::textColourId, juce::Colour (0xff8aa6c8));
    knob.label.setInterceptsMouseClicks (false, false);

    auto& slider = knob.slider;
    addAndMakeVisible (slider);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Angles run clockwise from the top: 225 degrees is lower left and 495 is lower right, a 270
    // degree sweep with its gap at the bottom and its middle pointing straight up. The last
    // argument stops a drag at either end instead of letting it wrap.
    slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 90, 18);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffd6e6ff));
    slider.setVelocityBasedMode (true);
    // Drag distance is scaled by mouse speed; the final false keeps a modifier key from switching
    // to absolute dragging.
    slider.setVelocityModeParameters (0.7, 1, 0.09, false);
    slider.setMouseDragSensitivity (180);
    slider.setDoubleClickReturnValue (false, 0.0, juce::ModifierKeys::altModifier);
}

void LO1AudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    // The editor's own clicks arrive here as well, so only those on the button count.
    if (event.eventComponent != &auditionButton)
        return;

    // The velocity goes in before the count, so the audio thread that picks up the request finds
    // the matching velocity.
    audioProcessor.auditionVelocity.store (0.95f);
    audioProcessor.auditionRequests.fetch_add (1);
}

void LO1AudioProcessorEditor::mouseUp (const juce::MouseEvent& event)
{
    // JUCE sends the mouse-up to the component that was pressed, so the note is released even when
    // the pointer has left the button.
    if (event.eventComponent == &auditionButton)
        audioProcessor.auditionRelease.store (true);
}

void LO1AudioProcessorEditor::timerCallback()
{
    // The newest 1024 samples, oldest first; pushed every tick, so a stopped
    // host keeps showing its last waveform.
    static thread_local std::array<float, 1024> scratch;
    // Acquiring the position makes the samples stored before it visible. The ring holds 8192 and
    // 1024 are read, so the audio thread can add 7168 more before it touches the oldest one wanted
    // here.
    const auto newest = audioProcessor.scopeWritePos.load (std::memory_order_acquire);
    constexpr auto ring = LO1AudioProcessor::scopeBufferSize;
    // The remainder of a negative number stays negative in C++, hence the added ring and second
    // remainder. With newest at 10, the first index is -1013, which becomes 7179, and the last is
    // 10.
    for (int i = 0; i < (int) scratch.size(); ++i)
        scratch[(size_t) i] = audioProcessor.scopeBuffer[(size_t) (((newest - 1023 + i) % ring + ring) % ring)].load (std::memory_order_relaxed);
    scope.pushSamples (scratch.data(), (int) scratch.size());

    const auto count = audioProcessor.noteOnCount.load (std::memory_order_acquire);
    // The seen count is kept in the processor, so it outlives a closed window. Several notes
    // within one tick trigger the scope once.
    const auto seen = audioProcessor.noteOnCountSeen;
    audioProcessor.noteOnCountSeen = count;
    if (count > seen)
        scope.notifyTriggered();
}

void LO1AudioProcessorEditor::resized()
{
    // Each strip takes at most what is left, so a small window shrinks strips to zero instead of
    // giving them negative sizes. At 1080 x 720 the usable width b is 1056, the scope spans 72 to
    // 342 and the knob row starts at 354.
    const auto width = getWidth();
    const auto height = getHeight();
    const auto b = std::max (0, width - 24);

    const auto headerHeight = std::min (height, 62);
    auto rest = height - headerHeight;
    const auto titleWidth = std::min (b, 220);
    const auto buttonWidth = std::min (b - titleWidth, 110);
    auditionButton.setBounds (12 + b - buttonWidth + 4, 14, std::max (0, buttonWidth - 8), std::max (0, headerHeight - 28));
    const auto middle = b - titleWidth - buttonWidth;
    presetBar.setBounds (12 + 220 + 4, 8, std::max (0, middle - std::min (middle, 10) - 8), std::max (0, headerHeight - 16));

    auto y = headerHeight;
    const auto gapBelowHeader = std::min (rest, 10);
    y += gapBelowHeader;
    rest -= gapBelowHeader;
    const auto scopeHeight = std::min (rest, 270);
    scope.setBounds (12, y, b, scopeHeight);
    y += scopeHeight;
    rest -= scopeHeight;
    const auto gapBelowScope = std::min (rest, 12);
    y += gapBelowScope;
    rest -= gapBelowScope;
    const auto rowTop = y;

    // The keyboard is anchored to the bottom edge and claims its height before the knob row, which
    // gets the remainder: 366 - 84 - 4 leaves 278.
    const auto keyboardArea = std::min (rest, 84);
    keyboard.setBounds (12, height - keyboardArea + 6, b, std::max (0, keyboardArea - 12));
    rest -= keyboardArea;
    rest -= std::min (rest, 4);
    const auto rowHeight = rest;

    const auto bf = (float) b;
    auto widthLeft = b;
    // Hands out width from left to right and never more than remains. From 1056 the sections get
    // 316, 285 and 232 with three gaps of 10; the master section takes the last 193 and so absorbs
    // the rounding.
    const auto take = [&widthLeft] (int wanted) { const auto taken = std::min (widthLeft, wanted); widthLeft -= taken; return taken; };
    const auto oscWidth = take ((int) (bf * 0.3f));
    const auto gap1 = take (10);
    const auto filterWidth = take ((int) (bf * 0.27f));
    const auto gap2 = take (10);
    const auto ampWidth = take ((int) (bf * 0.22f));
    const auto gap3 = take (10);
    const auto masterWidth = widthLeft;

    const auto panelHeight = std::max (0, rowHeight - 4);
    oscSection = { 12, rowTop, oscWidth, panelHeight };
    filterSection = { oscSection.getRight() + gap1, rowTop, filterWidth, panelHeight };
    ampSection = { filterSection.getRight() + gap2, rowTop, ampWidth, panelHeight };
    masterSection = { ampSection.getRight() + gap3, rowTop, masterWidth, panelHeight };

    const auto e = std::max (0, rowHeight - 40);
    const auto topGap = std::min (e, 8);
    const auto labelY = rowTop + 18 + topGap;
    const auto labelHeight = std::min (e - topGap, 20);
    const auto sliderY = labelY + labelHeight;
    const auto sliderHeight = e - topGap - labelHeight;

    const auto placeColumns = [&] (juce::Rectangle<int> section, size_t firstKnob, int count)
    {
        // For the oscillators (316 - 24) / 4 gives columns of 73, each holding a knob 65 wide,
        // with the first at x = 28.
        const auto columnWidth = std::max (0, section.getWidth() - 24) / count;
        for (int j = 0; j < count; ++j)
        {
            auto& knob = knobs[firstKnob + (size_t) j];
            const auto x = section.getX() + 16 + j * columnWidth;
            knob.label.setBounds (x, labelY, std::max (0, columnWidth - 8), labelHeight);
            knob.slider.setBounds (x, sliderY, std::max (0, columnWidth - 8), sliderHeight);
        }
    };
    // The start indexes and counts must follow the groups in knobSpecs and together cover all
    // fourteen knobs.
    placeColumns (oscSection, 0, 4);
    placeColumns (filterSection, 4, 4);
    placeColumns (ampSection, 8, 3);
    placeColumns (masterSection, 11, 3);

    octaveBox.setBounds (oscWidth - 58, rowTop + 26, 56, 22);
}

void LO1AudioProcessorEditor::drawSectionPanel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title) const
{
    const auto panel = area.toFloat();
    const auto centreX = (float) (area.getX() + area.getWidth() / 2);
    g.setGradientFill ({ juce::Colour (0xff1a212c), centreX, panel.getY(), juce::Colour (0xff0d1118), centreX, panel.getBottom(), false });
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (juce::Colour (0xff262e3a));
    g.drawRoundedRectangle (panel, 10.0f, 1.0f);
    g.setColour (juce::Colour (0x224d9eff));
    // The highlight is inset by 14 so that it stays clear of the corners, whose radius is 10.
    g.drawLine (panel.getX() + 14, panel.getY() + 1, panel.getRight() - 14, panel.getY() + 1, 1.0f);
    g.setColour (juce::Colour (0xaa4d9eff));
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawText (title, juce::Rectangle<float> (panel.getX() + 14, panel.getY() + 6, 240, 14), juce::Justification::centredLeft, true);
}

void LO1AudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto b = (float) std::max (0, getWidth() - 24);

    g.setGradientFill ({ juce::Colour (0xff141a23), 0, 0, juce::Colour (0xff0a0d12), 0, height, false });
    g.fillRect (0.0f, 0.0f, width, height);
    // A radial glow centred 120 above the window with radius 360, so it has faded out completely
    // at y = 240.
    g.setGradientFill ({ juce::Colour (0x14a8c8ff), width / 2, -120, juce::Colour (0x00000000), width / 2, 240, true });
    g.fillRect (0.0f, 0.0f, width, height);

    const juce::Rectangle<float> header (12, 8, b, 46);
    const auto headerCentre = 12.0f + std::floor (b / 2);
    g.setGradientFill ({ juce::Colour (0xff1d2533), headerCentre, 8, juce::Colour (0xff10141d), headerCentre, 54, false });
    g.fillRoundedRectangle (header, 8.0f);
    g.setColour (juce::Colour (0xff262e3a));
    g.drawRoundedRectangle (header, 8.0f, 1.0f);

    g.setColour (juce::Colour (0xff8fc7ff));
    g.setFont (juce::Font (22.0f, juce::Font::bold));
    g.drawText ("LO-1", juce::Rectangle<float> (28, 16, 70, 24), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff4d9eff));
    g.fillRect (98, 20, 1, 18);
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.setColour (juce::Colour (0xffb6c8e2));
    g.drawText ("VELOUR", juce::Rectangle<float> (108, 18, 60, 12), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff8aa6c8));
    g.drawText ("BASS  SYNTHESIZER", juce::Rectangle<float> (108, 30, 200, 12), juce::Justification::centredLeft, true);

    const std::pair<const juce::Rectangle<int>*, juce::String> panels[] {
        { &oscSection, "OSCILLATORS" }, { &filterSection, "FILTER" },
        { &ampSection, "AMP  " + middleDot + "  ENVELOPE" }, { &masterSection, "MASTER" },
    };
    // A section squeezed to nothing by resized is skipped, title included.
    for (const auto& [area, title] : panels)
        if (area->getWidth() >= 1 && area->getHeight() >= 1)
            drawSectionPanel (g, *area, title);

    if (oscSection.getWidth() >= 1 && oscSection.getHeight() >= 1)
    {
        // The caption is placed from the box's own bounds, so it follows when the layout moves the
        // box.
        const auto box = octaveBox.getBounds().toFloat();
        g.setColour (juce::Colour (0xff8aa6c8));
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText ("OCTAVE", juce::Rectangle<float> (box.getX(), box.getY() - 14, box.getWidth(), 12), juce::Justification::centred, true);
    }
}
