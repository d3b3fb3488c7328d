/*
 * Shows on a drawn lamp whether the input value is above 0. The value travels from process()
 * through the atomic level to the message thread, where a timer calls refresh() to compare it with
 * shownLit.
 */
#include "modules/control/LedModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

LedModule::LedModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 48, 48, "LED");
    nameLabel->setVisible (false);
    startTimer (refreshMs);
}

LedModule::~LedModule()
{
    stopTimer();
}

void LedModule::process()
{
    auto* input = ControlPins::at (*this, 0);

    // Without a link the last level stays. Relaxed order is enough because no other data is
    // published along with the number.
    if (input != nullptr && ! input->connections.empty())
        level.store (ControlPins::readFirst (input), std::memory_order_relaxed);
}

bool LedModule::refresh()
{
    // A change from 0.2 to 0.9 repaints nothing; one from 0.2 to 0 does.
    if (isLit() == shownLit)
        return false;

    shownLit = isLit();
    repaint();
    return true;
}

void LedModule::timerCallback()
{
    refresh();
}

void LedModule::paint (juce::Graphics& g)
{
    if (currentLayer == ALL)
        Module::paint (g);

    // The lamp, drawn: a red glass lit, a dark one unlit.
    const juce::Rectangle<float> lamp (8.0f, 8.0f, 32.0f, 32.0f);
    // Read once, so highlight and glass match even if the level changes during painting.
    const auto lit = isLit();
    const auto glass = lit ? juce::Colour (0xffff3030) : juce::Colour (0xff4a1010);
    g.setGradientFill (juce::ColourGradient (glass.brighter (lit ? 0.8f : 0.2f), lamp.getCentreX() - 5.0f, lamp.getCentreY() - 6.0f,
                                             glass, lamp.getCentreX(), lamp.getBottom(), true));
    g.fillEllipse (lamp);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (lamp, 1.5f);
}

void LedModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "V" } });
}

juce::String LedModule::getCategory()   { return "Debug"; }
Module::Layer LedModule::getLayer()    { return CONTROLS; }
