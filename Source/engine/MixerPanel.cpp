/*
 * Keeps the row of strips, the Mixer's channels and the on-screen layout in step. A strip and its
 * channel share one id: adding makes both, removing drops both, and either ends in
 * repositionAllChannels(), which sorts and places the row and records contentWidth. resized()
 * turns that width into the panel's size, and paint() reads the placed strips to draw a band over
 * each group, so it depends on the sorted order. Other methods find a strip by its id or bound
 * module, or feed the meters.
 */
#include "engine/MixerPanel.h"

#include "engine/AudioIn.h"
#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/BusOut.h"
#include "engine/MasterChannelPanel.h"
#include "graph/Pin.h"

#include <algorithm>

namespace
{
    // A strip without a channel counts as outputs, so sorting, spacing and colouring need no null
    // test of their own.
    int typeOf (const MasterChannelPanel& strip)
    {
        return strip.channel != nullptr ? strip.channel->type : Mixer::Channel::outputs;
    }
}

MixerPanel::MixerPanel()
{
    audioOutputs.reserve (2);
    audioInputs.reserve (2);
    auxOutputs.reserve (2);
    busOutputs.reserve (4);

    setSize (600, panelHeight);

    masterStrip = new MasterChannelPanel();
    masterStrip->setStripName ("Master");
    masterStrip->channel = Mixer::getInstance()->masterChannel;
    // addChannel() hands out ids from 1 upwards, so -1 collides with none of them.
    masterStrip->id = -1;
    addAndMakeVisible (masterStrip);
}

MixerPanel::~MixerPanel()
{
    // juce::Component does not delete its children, so the owned strips are deleted here, each
    // taken off the list first.
    while (! strips.empty())
    {
        auto* strip = strips.front();
        strips.erase (strips.begin());
        deleteStrip (strip);
    }

    deleteStrip (masterStrip);
    masterStrip = nullptr;
}

void MixerPanel::deleteStrip (MasterChannelPanel* strip)
{
    strip->setLookAndFeel (nullptr);
    strip->removeAllChangeListeners();
    delete strip;
}

std::vector<MasterChannelPanel*> MixerPanel::getChannels() const
{
    auto all = strips;

    if (masterStrip != nullptr)
        all.push_back (masterStrip);

    return all;
}

int MixerPanel::addChannel (const juce::String& name, Mixer::Channel::Type type)
{
    // Ids 1, 2 and 5 give 6; with no strips the first id is 1. Removing the strip with the largest
    // id frees that number for the next one.
    int id = 0;
    for (auto* strip : strips)
        id = juce::jmax (id, strip->id);
    ++id;

    auto* strip = new MasterChannelPanel();
    strip->id = id;
    strip->setStripName (name);
    strip->addChangeListener (this);

    if (editor != nullptr)
    {
        strip->editor = editor;
        strip->refreshSendsUI();
    }

    // The channel takes the strip's id, by which removeChannel() has the Mixer drop it later. It
    // must be bound to the strip before repositionAllChannels() runs, or the strip would be sorted
    // as outputs whatever its type.
    auto* channel = new Mixer::Channel (type, id);
    Mixer::getInstance()->addChannel (channel);
    strip->channel = channel;

    strips.push_back (strip);
    addAndMakeVisible (strip);
    repositionAllChannels();
    return id;
}

void MixerPanel::removeChannel (int id)
{
    // The loop goes on after a hit, so every strip with the id goes. erase() returns the next
    // position, so only the other branch advances the iterator.
    for (auto it = strips.begin(); it != strips.end();)
    {
        if ((*it)->id == id)
        {
            deleteStrip (*it);
            it = strips.erase (it);
            Mixer::getInstance()->removeChannels (id);
        }
        else
        {
            ++it;
        }
    }

    repositionAllChannels();
}

void MixerPanel::setModule (int id, VolumeAdjustable* module)
{
    auto found = std::find_if (strips.begin(), strips.end(), [id] (auto* strip) { return strip->id == id; });

    if (found != strips.end())
        (*found)->setModule (module);
}

void MixerPanel::repositionAllChannels()
{
    // Stable, so strips of one type keep the order in which they were made.
    std::stable_sort (strips.begin(), strips.end(),
                      [] (auto* a, auto* b) { return typeOf (*a) < typeOf (*b); });

    // Two input strips and one output strip land at x = 0, 110 and 224, the last after a 4 pixel
    // gap for the change of type. The master follows 12 pixels behind, at 346, and contentWidth
    // becomes 456. With no strips the master sits at 0 and the width is 110.
    int x = 0;
    const MasterChannelPanel* previous = nullptr;

    for (auto* strip : strips)
    {
        if (previous != nullptr)
            x += stripWidth + (typeOf (*strip) != typeOf (*previous) ? 4 : 0);

        strip->setBounds (x, bandHeight, stripWidth, stripHeight);
        previous = strip;
    }

    const int masterX = previous != nullptr ? x + stripWidth + 12 : 0;

    if (masterStrip != nullptr)
        masterStrip->setBounds (masterX, bandHeight, stripWidth, stripHeight);

    contentWidth = masterX + stripWidth;
    resized();
    repaint();
}

void MixerPanel::resized()
{
    // Until the strips are laid out the first time, the panel keeps the size it was made with.
    if (contentWidth == 0)
        return;

    // Overrides whatever bounds a parent set. A changed size makes JUCE call resized() again; that
    // second call sets equal bounds, so the recursion ends there.
    setBounds (0, 0, contentWidth < 1 ? stripWidth : contentWidth, panelHeight);
}

void MixerPanel::updateMeterTargets()
{
    for (auto* strip : getChannels())
    {
        if (strip->channel == nullptr)
            continue;

        // A fader value of 0.5 and a peak of 0.8 give a target of 0.4.
        const auto fader = (float) strip->channelVolume.getValue();
        strip->setMeterTargets (fader * strip->channel->peakLeft.load (std::memory_order_relaxed),
                                fader * strip->channel->peakRight.load (std::memory_order_relaxed));
    }
}

void MixerPanel::applyBusFXChains (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return;

    for (const auto& element : tree)
    {
        if (! element.hasType ("BusFXChain"))
            continue;

        // A missing index becomes -1 and is skipped below like an explicit negative one.
        const auto busIndex = element.hasProperty ("busModuleIndex")
                                  ? static_cast<juce::int64> (element.getProperty ("busModuleIndex"))
                                  : juce::int64 (-1);
        if (busIndex < 0)
            continue;

        const auto found = std::find_if (strips.begin(), strips.end(), [busIndex] (auto* strip)
        {
            auto* bus = dynamic_cast<BusOut*> (strip->getModule());
            return bus != nullptr && bus->index == busIndex;
        });

        if (found != strips.end())
            (*found)->applyFXChainState (element);
    }
}

bool MixerPanel::auxChannelIsValid (int index, int) const
{
    if (index < 0 || index >= (int) auxOutputs.size() || auxOutputs[(size_t) index] == nullptr)
        return false;

    auto& pins = auxOutputs[(size_t) index]->pins;

    // The count of exactly one is tested before front() is called, which needs a non-empty list.
    if (pins.empty() || pins.front() == nullptr || pins.front()->connections.size() != 1)
        return false;

    auto* source = pins.front()->connections.front();
    return source != nullptr && source->buffer != nullptr;
}

juce::String MixerPanel::groupLabelFor (const MasterChannelPanel& strip)
{
    switch (typeOf (strip))
    {
        case Mixer::Channel::inputs:  return "INPUTS";
        case Mixer::Channel::outputs: return "OUTPUTS";
        case Mixer::Channel::aux:     return "AUX";
        case Mixer::Channel::bus:     return "BUS";
        default:                      return {};
    }
}

juce::Colour MixerPanel::groupColourFor (const MasterChannelPanel& strip)
{
    switch (typeOf (strip))
    {
        case Mixer::Channel::inputs:  return juce::Colour (0xff2255cc);
        case Mixer::Channel::outputs: return juce::Colour (0xff22aa55);
        case Mixer::Channel::aux:     return juce::Colour (0xffcc7700);
        case Mixer::Channel::bus:     return juce::Colour (0xff995cd9);
        default:                      return juce::Colour (0xff555555);
    }
}

void MixerPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));

    struct GroupBand
    {
        int x, width;
        juce::String label;
        juce::Colour colour;
    };

    std::vector<GroupBand> bands;

    for (auto* strip : strips)
    {
        const auto label = groupLabelFor (*strip);

        // Neighbours with the same label share one band, which works because the sort put each
        // type side by side. Input strips at 0 and 110 give a band 110 - 0 + 110 = 220 wide,
        // leaving the gap before the next group uncoloured.
        if (bands.empty() || bands.back().label != label)
            bands.push_back ({ strip->getX(), stripWidth, label, groupColourFor (*strip) });
        else
            bands.back().width = strip->getX() - bands.back().x + stripWidth;
    }

    if (masterStrip != nullptr)
        bands.push_back ({ masterStrip->getX(), stripWidth, "MASTER", juce::Colour (0xffaa22aa) });

    g.setFont (juce::Font (10.0f, juce::Font::bold));

    for (auto& band : bands)
    {
        const juce::Rectangle<int> area (band.x, 0, band.width, bandHeight);
        g.setColour (band.colour);
        g.fillRect (area);
        g.setColour (juce::Colours::white);
        g.drawText (band.label, area, juce::Justification::centred, true);
    }
}
