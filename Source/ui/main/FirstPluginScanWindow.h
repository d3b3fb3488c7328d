#pragma once

#include "engine/FirstPluginScan.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Shows a first start's plug-in scan: "Scanning for plug-ins..." with a
    progress bar, the plug-in being scanned and a Cancel button, modal like
    the plug-in manager's scan. When the scan ends, or is cancelled, what was
    found becomes the description folder, its names join the plug-in
    manager's, and the window closes. Message thread. */
class FirstPluginScanWindow final : private juce::Timer
{
public:
    /** True when no plug-in descriptions were ever kept. Asked before the
        main window exists: its plug-in menu makes the (empty) folder. */
    static bool isNeeded();

    /** Starts the scan and shows its window. */
    static std::unique_ptr<FirstPluginScanWindow> start();

    /** Cancels a scan under way and waits for it, keeping nothing: an empty
        description folder goes too, so that the next start scans again. */
    ~FirstPluginScanWindow() override;

    bool isFinished() const noexcept { return scan == nullptr; }

private:
    FirstPluginScanWindow();

    void timerCallback() override;
    void finish();

    std::unique_ptr<FirstPluginScan> scan;
    std::unique_ptr<juce::AlertWindow> window;
    double shownProgress = 0.0;

    JUCE_DECLARE_NON_COPYABLE (FirstPluginScanWindow)
};
