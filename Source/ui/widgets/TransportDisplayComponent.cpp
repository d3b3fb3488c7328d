/*
 * Paints the transport strip from plain fields that other code writes, and polls them on a 33 ms
 * timer instead of being told of changes. Each tick compares the fields with what paint last
 * recorded and asks for a full repaint, a repaint of the light alone, or nothing. paint also
 * records where the light and the two switches lie, and mouseUp tests clicks against those areas,
 * so the switches do not respond before the first paint. A typed tempo goes to the project and the
 * "tempo" topic, and the topic's callback writes it back into the field.
 */
#include "ui/widgets/TransportDisplayComponent.h"

#include "NumberText.h"
#include "project/Project.h"
#include "scripting/FastBus.h"

namespace
{
    float currentProjectTempo()
    {
        auto* project = Project::getInstance();
        return project != nullptr ? project->tempo.load() : 120.0f;
    }
}

TransportDisplayComponent::TransportDisplayComponent()
{
    startTimer (33);
    setOpaque (true);

    tempoLabel.setJustificationType (juce::Justification::centredLeft);
    tempoLabel.setColour (juce::Label::textColourId, secondaryTextColour);
    tempoLabel.setFont (smallFont);
    addAndMakeVisible (tempoLabel);

    tempoEditor.setInputRestrictions (4, "0123456789.");
    tempoEditor.setText (juce::String (currentProjectTempo()), juce::dontSendNotification);
    tempoEditor.setFont (largeFont);
    tempoEditor.setColour (juce::TextEditor::backgroundColourId, baseColour.brighter (0.1f));
    tempoEditor.setColour (juce::TextEditor::textColourId, textColour);
    tempoEditor.setColour (juce::TextEditor::outlineColourId, outlineColour);
    tempoEditor.setColour (juce::TextEditor::focusedOutlineColourId, accentColour);
    tempoEditor.onReturnKey = [this] { commitTempoText(); };
    addAndMakeVisible (tempoEditor);

    // Every publisher of "tempo" runs on the message thread, so the field is set directly.
    tempoSubscription = FastTopic<float>::ScopedSubscription (FastBus::getInstance().getTopic<float> ("tempo"),
                                                              [this] (const FastTopic<float>& topic)
                                                              {
                                                                  tempoEditor.setText (juce::String (topic.getValue(), 1),
                                                                                       juce::dontSendNotification);
                                                              });
}

TransportDisplayComponent::~TransportDisplayComponent()
{
    // The callback captures this and writes to tempoEditor, so the subscription must not outlive
    // either.
    tempoSubscription.reset();
    stopTimer();
}

juce::String TransportDisplayComponent::getBarBeatString (double position, double rate, double bpm,
                                                          int beatsPerBar, int beatUnit)
{
    // The negated comparisons also turn away NaN, which a plain "bpm <= 0.0" would let through.
    if (! (bpm > 0.0) || ! (rate > 0.0) || beatUnit < 1)
        return "0.0.0";

    const auto beats = juce::jmax (1, beatsPerBar);
    // Counts whole sixteenths since the start, four to a beat, and splits them into parts that
    // start at 1. At 120 bpm, 44100 Hz and 4/4, position 99225 is 2.25 s, or 18 sixteenths: bar 18
    // / 16 + 1 = 2, beat (18 / 4) % 4 + 1 = 1, sixteenth 18 % 4 + 1 = 3, shown as "2.1.3".
    const auto sixteenths = (int) ((bpm / 60.0) * (position / rate) * 4.0);
    const auto bar = sixteenths / (beats * 4) + 1;
    const auto beat = (sixteenths / 4) % beats + 1;
    const auto sixteenth = sixteenths % 4 + 1;
    return juce::String (bar) + "." + juce::String (beat) + "." + juce::String (sixteenth);
}

juce::String TransportDisplayComponent::getClockString (double position, double rate)
{
    // A rate that is not positive becomes NaN, so the one test below covers it together with bad
    // positions.
    const auto seconds = rate > 0.0 ? position / rate : std::numeric_limits<double>::quiet_NaN();

    // 360000 s is 100 hours, the first value that two hour digits cannot hold.
    if (! std::isfinite (seconds) || seconds < 0.0 || seconds >= 360000.0)
        return "--:--:--.---";

    // Each part is cut off, not rounded, so the milliseconds cannot reach 1000: 3723.5 s gives
    // "01:02:03.500".
    return juce::String::formatted ("%02d:%02d:%02d.%03d", (int) (seconds / 3600.0), (int) (seconds / 60.0) % 60,
                                    (int) seconds % 60, (int) ((seconds - std::floor (seconds)) * 1000.0));
}

void TransportDisplayComponent::commitTempoText()
{
    const auto value = NumberText::toDouble (tempoEditor.getText());

    // Both limits are accepted. Any other value, NaN included, goes to the else branch, which puts
    // the current tempo back in the field.
    if (value >= 40.0 && value <= 300.0)
    {
        if (auto* project = Project::getInstance())
            project->setTempo ((float) value);

        // Published even when there is no project. The value must stay a float, the type under
        // which the constructor subscribed to this topic.
        FastBus::publish ("tempo", (float) value);
    }
    else
    {
        tempoEditor.setText (juce::String (currentProjectTempo()), juce::dontSendNotification);
    }

    // Sent after a rejected entry too, so a listener cannot take it as proof of a new tempo. JUCE
    // delivers it later, not inside this call.
    sendChangeMessage();
}

void TransportDisplayComponent::timerCallback()
{
    // The strip is drawn again only when something it shows has changed: a
    // window left open all day costs nothing while the transport rests.
    const auto lightWasOn = isLightOn (frameCounter);
    // isLightOn holds for counts 0 to 4 of each 30, so the light is on for about 165 ms in every
    // 990 ms, and only two ticks in 30 need to redraw it.
    ++frameCounter;

    // A full repaint includes the light, so the second test matters only when nothing else
    // changed. paintedState is updated in paint, not here, so the request is repeated until the
    // strip has really been drawn.
    if (getShownState() != paintedState)
        repaint();
    else if (isLightOn (frameCounter) != lightWasOn)
        repaint (lightArea);
}

TransportDisplayComponent::ShownState TransportDisplayComponent::getShownState() const noexcept
{
    // The order must match ShownState. A new value that paint shows has to be added to both, or
    // changing it will not redraw the strip.
    return { position, sampleRate, tempo, numerator, denominator, metronomeOn.load(), loopOn };
}

void TransportDisplayComponent::paint (juce::Graphics& g)
{
    // A partial repaint (the light) has not drawn the rest.
    if (g.getClipBounds().contains (getLocalBounds()))
        paintedState = getShownState();

    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (gradientTopColour, 0.0f, 0.0f, gradientBottomColour, 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerRadius);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), cornerRadius, outlineThickness);

    juce::Rectangle<int> content (10, 10, juce::jmax (getWidth() - 20, 0), juce::jmax (getHeight() - 20, 0));
    // Takes the next slice from the left, no wider than what remains. All the slices together need
    // 364 pixels plus the margins; in a strip 300 wide, content is 280, the four texts use 275,
    // the light gets 5 and the switches become empty and cannot be clicked.
    const auto cut = [&content] (int width) { return content.removeFromLeft (juce::jmin (width, content.getWidth())); };

    const auto drawFitted = [&g] (const juce::String& text, const juce::Font& font, juce::Colour colour, juce::Rectangle<int> box)
    {
        g.setFont (font);
        g.setColour (colour);
        g.drawFittedText (text, box, juce::Justification::left, 1);
    };

    drawFitted (getClockString (position, sampleRate), largeFont, textColour, cut (100));
    drawFitted (getBarBeatString (position, sampleRate, tempo, numerator, denominator), largeFont, accentColour, cut (80));
    drawFitted (juce::String ((int) sampleRate) + " Hz", smallFont, secondaryTextColour, cut (55));
    drawFitted (juce::String (numerator) + "/" + juce::String (denominator), smallFont, secondaryTextColour, cut (40));

    const auto light = cut (20);
    // Kept for timerCallback's partial repaint. The full height makes sure the glow is covered,
    // however low the strip is.
    lightArea = light.withY (0).withHeight (getHeight());
    const juce::Point<float> lightCorner ((float) light.getX() + (float) light.getWidth() / 2.0f - 4.0f,
                                          10.0f + (float) light.getHeight() / 2.0f - 4.0f);
    g.setColour (baseColour.darker (0.4f));
    // The rim, glow and lamp are 11, 14 and 8 wide; the offsets of 1.5 and 3 give all three the
    // same centre.
    g.fillEllipse (lightCorner.x - 1.5f, lightCorner.y - 1.5f, 11.0f, 11.0f);

    if (isLightOn (frameCounter))
    {
        g.setColour (ledColour.withAlpha ((juce::uint8) 0x40));
        g.fillEllipse (lightCorner.x - 3.0f, lightCorner.y - 3.0f, 14.0f, 14.0f);
        g.setColour (ledColour);
    }
    else
    {
        g.setColour (ledColour.withAlpha ((juce::uint8) 0x2e));
    }

    g.fillEllipse (lightCorner.x, lightCorner.y, 8.0f, 8.0f);

    metronomeArea = cut (32);
    drawMetronomeButton (g, metronomeArea);
    cut (5);
    loopArea = cut (32);
    drawLoopButton (g, loopArea);

    g.setColour (glassColour);
    // Painted after the texts and switches so that the sheen lies over them. The tempo label and
    // field are child components, which JUCE paints after this method, so they stay clear of it.
    g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, cornerRadius - 2.0f);

    const juce::Rectangle<float> gloss (3.0f, 3.0f, w - 6.0f, juce::jmax (h / 4.0f - 6.0f, 0.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x14), 0.0f, 3.0f,
                                             juce::Colours::white.withAlpha ((juce::uint8) 0), 0.0f, gloss.getBottom(), false));
    g.fillRoundedRectangle (gloss, cornerRadius - 3.0f);
}

namespace
{
    juce::Rectangle<float> switchBody (const juce::Rectangle<int>& area)
    {
        return { (float) area.getX() + 2.0f, (float) area.getY() + 2.0f,
                 juce::jmax (0.0f, (float) area.getWidth() - 4.0f), juce::jmax (0.0f, (float) area.getHeight() - 4.0f) };
    }

    void drawSwitchBody (juce::Graphics& g, juce::Rectangle<float> body, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (body, 6.0f);
        g.setColour (colour.brighter (0.3f));
        g.drawRoundedRectangle (body, 6.0f, 1.5f);
        // Both callers draw their symbol straight after this call and rely on white being the
        // current colour.
        g.setColour (juce::Colours::white);
    }
}

void TransportDisplayComponent::drawMetronomeButton (juce::Graphics& g, const juce::Rectangle<int>& area)
{
    const auto on = metronomeOn.load();
    const auto body = switchBody (area);
    drawSwitchBody (g, body, on ? metronomeOnColour : metronomeOffColour);

    const juce::Rectangle<float> inner (body.getX() + 8.0f, body.getY() + 8.0f,
                                        juce::jmax (0.0f, body.getWidth() - 16.0f), juce::jmax (0.0f, body.getHeight() - 16.0f));
    const auto centre = inner.getCentre();
    g.fillEllipse (centre.x - 2.0f, centre.y - 2.0f, 4.0f, 4.0f);
    // The pendulum leans right when on and left when off, so the state does not rest on colour
    // alone.
    g.drawLine (centre.x, centre.y - 2.0f, centre.x + (on ? 6.0f : -6.0f), inner.getBottom() - 2.0f, 2.0f);
}

void TransportDisplayComponent::drawLoopButton (juce::Graphics& g, const juce::Rectangle<int>& area)
{
    const auto body = switchBody (area);
    drawSwitchBody (g, body, loopOn ? loopOnColour : loopOffColour);

    const auto width = juce::jmax (body.getWidth() - 16.0f, 0.0f);
    const auto height = juce::jmax (body.getHeight() - 16.0f, 0.0f);
    const juce::Point<float> centre (body.getX() + 8.0f + width / 2.0f, body.getY() + 8.0f + height / 2.0f);
    // A full 32 pixel slice leaves a body of 28 and a symbol width of 12, so the radius is 4.
    const auto radius = width / 3.0f;

    g.drawEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius, 2.0f);

    juce::Path arrow;
    arrow.addTriangle (centre.x + radius - 2.0f, centre.y - radius + 2.0f,
                       centre.x + radius + 2.0f, centre.y - radius - 2.0f,
                       centre.x + radius + 2.0f, centre.y - radius + 6.0f);
    g.fillPath (arrow);
}

void TransportDisplayComponent::mouseUp (const juce::MouseEvent& event)
{
    // The point of release decides, wherever the button was pressed.
    const auto point = event.getPosition();

    if (metronomeArea.contains (point))
    {
        // The state changes before the callback runs, so the callback reads the new value. The
        // loop branch keeps the same order.
        toggleMetronome();

        if (onMetronomeToggled)
            onMetronomeToggled();

        repaint();
    }
    else if (loopArea.contains (point))
    {
        loopOn = ! loopOn;

        if (onLoopToggled)
            onLoopToggled();

        repaint();
    }
}

void TransportDisplayComponent::resized()
{
    // Both are placed from the right edge: the label ends where the field begins, 75 pixels in,
    // and the field ends 15 pixels short of the edge.
    tempoLabel.setBounds (getWidth() - 110, 15, 35, 20);
    tempoEditor.setBounds (getWidth() - 75, 13, 60, 22);
}
