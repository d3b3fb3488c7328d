#pragma once

#include <juce_core/juce_core.h>

namespace docking
{

class DockManager;

/** The dock layout file, ~/.Wirebank/layout.xml: written when the main window
    goes (through a temporary file; a failure is logged) and read once at
    start-up. A file that is missing, not well-formed, nested deeper than any
    layout or not a "Layout" document leaves the built-in arrangement.
    After reset() the file is gone and is not written again by this process,
    so the next start keeps the built-in arrangement. Message thread only. */
class DockLayoutStore
{
public:
    explicit DockLayoutStore (juce::File file);

    /** ~/.Wirebank/layout.xml. */
    static juce::File getDefaultFile();

    /** Restores the arrangement from the file; returns whether it did. */
    bool restore (DockManager& manager) const;

    /** Writes the arrangement; false (logged) when it was not written, or
        after a reset. */
    bool save (DockManager& manager) const;

    /** Deletes the file and keeps it from being written again. */
    void reset();
    bool wasReset() const noexcept { return resetRequested; }

    const juce::File& getFile() const noexcept { return file; }

    static constexpr int maxNestingDepth = 64;

private:
    juce::File file;
    bool resetRequested = false;
};

} // namespace docking
