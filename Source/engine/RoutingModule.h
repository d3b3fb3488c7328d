#pragma once

#include "engine/VolumeAdjustable.h"
#include "graph/Module.h"

#include <memory>

/** What the mixer-bound routing modules (AudioIn, AudioOut, AuxOut, BusOut)
    share: a Module with a volume that its mixer strip follows, the "Volume"
    property, the id of the strip made for it, and no processing of its own
    (the audio callback and the export mix their pins).

    Built and edited on the message thread. */
class RoutingModule : public Module,
                      public VolumeAdjustable
{
public:
    /** Size 120 x 140, the given name, a catalogue module; the name label moves
        to the top-left corner when labelAtTopLeft is set. */
    RoutingModule (const juce::String& name, bool labelAtTopLeft);
    ~RoutingModule() override;

    /** The volume value follows (so an open property panel shows it), then the
        volume is stored and the strip is told. */
    void setVolume (float newVolume) override;

    void process() override;
    juce::String getCategory() override;

    /** The "Volume" slider; a subclass appends its own properties after it. */
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    std::unique_ptr<VolumeProperty> volumeProperty;
    int channelId = 0;  // id of the mixer strip made for it; 0 until registered

private:
    JUCE_DECLARE_NON_COPYABLE (RoutingModule)
};
