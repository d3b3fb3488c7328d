/*
 * Builds the window from five views and passes changes between them through callbacks. A selection
 * in the grid sets the pad index of both the waveform view and the panel, and an edit in the panel
 * repaints the matching button and the waveform. Hits arrive as atomics in the engine, which the
 * timer polls and turns into a flash and, for the pad on show, a sweep. The destructor takes back
 * the kit callback and the look-and-feel before the members go.
 */
#include "PQ1AudioProcessorEditor.h"

PQ1AudioProcessorEditor::PQ1AudioProcessorEditor (PQ1AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), pq1 (owner),
      presetBar (owner.presetManager), padGrid (owner), waveformDisplay (owner), padPanel (owner), sequencerPanel (owner)
{
    setLookAndFeel (&darkLookAndFeel);
    for (auto* child : std::initializer_list<juce::Component*> { &presetBar, &padGrid, &waveformDisplay, &padPanel, &sequencerPanel })
        addAndMakeVisible (child);

    padGrid.onPadSelected = [this] (int index)
    {
        waveformDisplay.padIndex = index;
        waveformDisplay.repaint();
        padPanel.padIndex = index;
        padPanel.refreshFromPad();
        padPanel.repaint();
    };
    padGrid.onPadContentChanged = [this]
    {
        waveformDisplay.repaint();
        padPanel.refreshFromPad();
    };
    padPanel.onPadEdited = [this]
    {
        // The clamp keeps the lookup inside the 16 buttons whatever selectedIndex holds.
        padGrid.padButtons[juce::jlimit (0, 15, padGrid.selectedIndex)]->repaint();
        waveformDisplay.repaint();
    };
    // The manager posts this to the message thread when a host applies a kit on its own thread.
    pq1.presetManager.onKitChanged = [this] { kitChanged(); };

    // Setting the callbacks reports nothing, so the grid's present selection is handed to both
    // views here.
    padPanel.padIndex = padGrid.selectedIndex;
    padPanel.refreshFromPad();
    padPanel.repaint();
    waveformDisplay.padIndex = padGrid.selectedIndex;
    waveformDisplay.repaint();

    setResizable (false, false);
    // setSize leads to resized(), which lays out the children added above.
    setSize (1180, 980);
    startTimer (22);
}

PQ1AudioProcessorEditor::~PQ1AudioProcessorEditor()
{
    // The preset manager belongs to the processor, which outlives this window, while the lambda
    // holds this. Left in place, the next kit change would call a destroyed editor.
    pq1.presetManager.onKitChanged = nullptr;
    stopTimer();
    // The component base outlives the darkLookAndFeel member, so it must drop its pointer first.
    setLookAndFeel (nullptr);
}

void PQ1AudioProcessorEditor::kitChanged()
{
    for (auto* button : padGrid.padButtons)
        button->repaint();
    padPanel.refreshFromPad();
    waveformDisplay.repaint();
    sequencerPanel.refreshFromSequencer();
    sequencerPanel.stepGrid.repaint();
    sequencerPanel.repaint();
}

// The engine keeps just the latest pad: if the counter goes from 5 to 8 between two polls, one
// button flashes, not three. The last seen count lives in the engine, so a reopened window doesn't
// replay hits that an earlier one has used up.
void PQ1AudioProcessorEditor::timerCallback()
{
    auto& engine = pq1.engine;
    const auto count = engine.hitCounter.load (std::memory_order_acquire);
    const auto last = engine.lastSeenHitCount;
    // Stored before the checks, so a hit whose pad is outside 0 to 15 is used up too.
    engine.lastSeenHitCount = count;
    const auto pad = engine.lastHitPad.load (std::memory_order_acquire);
    if (count <= last || ! juce::isPositiveAndBelow (pad, 16))
        return;

    auto& button = *padGrid.padButtons[pad];
    button.flash = 1.0f;
    button.startTimerHz (1000 / 22);
    button.repaint();

    if (pad == waveformDisplay.padIndex)
        waveformDisplay.startPlayhead();
}

// Cuts bands off the edges and leaves the grid the remainder. At 1180 x 980 the waveform takes y
// 70 to 270, the sequencer 660 to 968, the panel the right 380 pixels between 282 and 648, and the
// grid 764 x 366. The jmin and jmax calls stop sizes going negative in a smaller window.
void PQ1AudioProcessorEditor::resized()
{
    const auto width = getWidth(), height = getHeight();
    const auto topBand = juce::jmin (height, 62);
    headerArea = { 12, 8, juce::jmax (0, width - 24), juce::jmax (0, topBand - 16) };
    presetBar.setBounds (12 + juce::jmin (width - 24, 240) + 4, 8, juce::jmax (0, width - 24 - 240 - 8), headerArea.getHeight());

    auto rest = juce::Rectangle<int> (12, topBand, juce::jmax (0, width - 24), juce::jmax (0, height - topBand));
    rest.removeFromTop (juce::jmin (8, rest.getHeight()));
    waveformDisplay.setBounds (rest.removeFromTop (juce::jmin (rest.getHeight(), 200)));
    rest.removeFromTop (juce::jmin (12, rest.getHeight()));
    auto sequencerBand = rest.removeFromBottom (juce::jmin (320, rest.getHeight()));
    sequencerPanel.setBounds (sequencerBand.withHeight (juce::jmax (0, sequencerBand.getHeight() - 12)));
    rest.removeFromBottom (juce::jmin (12, rest.getHeight()));
    padPanel.setBounds (rest.removeFromRight (juce::jmin (380, rest.getWidth())));
    rest.removeFromRight (juce::jmin (12, rest.getWidth()));
    padGrid.setBounds (rest);
}

void PQ1AudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff141a23), 0.0f, 0.0f, juce::Colour (0xff080b11), 0.0f, height, false));
    g.fillAll();
    // A radial glow centred 120 pixels above the window. Its radius is 400, so it has faded out at
    // y = 280.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x18ffd4a0), width / 2.0f, -120.0f,
                                             juce::Colours::transparentBlack, width / 2.0f, 280.0f, true));
    g.fillAll();

    const auto x = (float) headerArea.getX(), y = (float) headerArea.getY();
    const auto centreX = x + (float) (headerArea.getWidth() / 2);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1d2533), centreX, y,
                                             juce::Colour (0xff10141d), centreX, y + (float) headerArea.getHeight(), false));
    g.fillRoundedRectangle (headerArea.toFloat(), 8.0f);
    g.setColour (juce::Colour (0xff262e3a));
    g.drawRoundedRectangle (headerArea.toFloat(), 8.0f, 1.0f);

    const auto hx = headerArea.getX(), hy = headerArea.getY();
    g.setColour (juce::Colour (0xffffd29c));
    g.setFont (juce::Font (24.0f, juce::Font::bold));
    g.drawText ("PQ-1", hx + 16, hy + 8, 80, 28, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xffffa860));
    g.fillRect (hx + 94, hy + 14, 1, 22);
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.setColour (juce::Colour (0xffe2c8a8));
    g.drawText ("VELOUR", hx + 104, hy + 12, 70, 12, juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (0xffc8a878));
    g.drawText ("QUICK SAMPLER", hx + 104, hy + 24, 140, 12, juce::Justification::centredLeft, false);
}
