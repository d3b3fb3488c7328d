#pragma once

#include "graph/Module.h"

/** Shows the value or the last event arriving at its inputs. Built on the
    message thread; process() runs on the audio thread. */
class DisplayValueModule : public Module
{
public:
    DisplayValueModule();

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayValueModule)
};
