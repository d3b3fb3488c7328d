#pragma once

#include "app/docking/DockTypes.h"

namespace docking
{

/** The dragged panel's title beside the mouse (a desktop window). */
class DockDragGhost : public juce::Component
{
public:
    DockDragGhost (const DockTheme* theme, const juce::String& title);
    ~DockDragGhost() override;

    void paint (juce::Graphics&) override;

private:
    const DockTheme* theme;
    juce::String title;
};

} // namespace docking
