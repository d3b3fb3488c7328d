#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <memory>

class Module;
class TrackNavigator;

/** The catalogue of every module type a user can place on a patch. Each type
    is a prefab with a stable numeric id (36 to 117), a display name and a
    category; patch files store the id, so ids, names and categories never
    change. getPrefab() turns an id into a new, numbered, ready-to-wire module.

    One catalogue per process, created on first use; message thread only (it
    takes no lock; callers that change the graph hold the AudioManager lock). */
class PrefabFactory
{
public:
    /** One catalogue entry. */
    struct Prefab
    {
        Prefab() = default;
        Prefab (juce::String nameToUse, juce::String categoryToUse)
            : name (std::move (nameToUse)), category (std::move (categoryToUse)) {}

        int count = 0;          // modules made from this prefab since the last reset
        juce::String name;      // display name; also chooses the class
        juce::String category;  // one of the eleven category names
        juce::Image image;      // left empty: the icons live in PrefabFactory::icons
        int id = 0;             // 0 inside the catalogue; list copies fill in the map key
    };

    static constexpr int firstPrefabId = 36;
    static constexpr int lastPrefabId = 117;

    PrefabFactory();
    ~PrefabFactory();

    JUCE_DECLARE_SINGLETON (PrefabFactory, false)

    /** A new module of the prefab's class, numbered with nextIndex and set to
        the given rate and block size; owned by the caller. Null for id 0, for
        an id the catalogue does not hold, for "Track In" while no arrangement
        is there, and for a prefab whose class this build does not provide.
        Only a module actually built moves a counter. */
    Module* getPrefab (int id, float sampleRate, int bufferSize);

    /** Starts a new patch: every count back to 0 and nextIndex to 1. */
    void reset();

    /** Raises nextIndex to above `index` when it is not already higher. */
    void raiseNextIndexAbove (juce::int64 index);

    /** Draws a fresh module index and advances nextIndex. */
    juce::int64 drawIndex() noexcept { return nextIndex++; }

    /** The icon of a prefab, an empty image for an id without one (nothing is
        added to the map). */
    juce::Image getIcon (int id) const;

    std::map<int, Prefab> prefabs;
    std::map<int, juce::Image> icons;
    std::unique_ptr<juce::StringArray> categories;
    TrackNavigator* trackNavigator = nullptr;  // not owned; set by the main window's track view
    juce::int64 nextIndex = 1;

private:
    using Builder = std::function<Module* (PrefabFactory&, int id, double sampleRate, int bufferSize)>;

    void addBuilders();
    void loadIcons();

    std::map<juce::String, Builder> builders;  // by prefab name

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrefabFactory)
};
