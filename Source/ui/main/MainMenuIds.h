#pragma once

/** The item numbers of the main menu bar. Fixed items keep their numbers;
    items made from files and plug-ins take numbers from ranges that never
    reach a fixed number, however many entries there are. */
namespace MainMenuIds
{
    enum Fixed
    {
        emptyMenu = 4,   // the disabled placeholder of a menu that has nothing to offer
        settings = 5,
        importAudio = 6,
        play = 7,
        addAudioTrack = 8,
        addMidiTrack = 9,
        addInstrumentTrack = 10,
        addMidiClip = 11,
        importMidi = 12,
        exportAudio = 13,
        claudeApiKey = 14,
        importStems = 15,
        quantize = 41,
        detectBpm = 42,
        duplicateRegions = 43,
        splitAtMarker = 44,
        deleteRegions = 45,
        reverseRegions = 46,
        normalizeRegion = 47,
        fadeRegion = 48,
        consolidateRegions = 49,
        deleteTrack = 60,
        bounceInPlace = 70,
        cutRegions = 71,
        copyRegions = 72,
        pasteAtMarker = 73,
        openPianoRoll = 74,
        openMessageEditor = 75,
        snapToGrid = 80,
        autoArrange = 90,
        undo = 111,
        redo = 112,
        managePlugins = 200,
        tracks = 201,
        console = 202,
        showLevelMeter = 203,
        showSpectrum = 204,
        quickstart = 205,
        showLog = 206,
        javaScriptEditor = 207,
        showMixer = 210,
        showTools = 211,
        resetDockLayout = 212,
        exitApplication = 999,
        runAllTests = 6999
    };

    /** A fixed number of this menu bar (any number below 100 counts as one). */
    bool isFixed (int id) noexcept;

    /** Where a kind of generated item takes its numbers: first to last,
        stepping over fixed numbers, then on from overflowFirst. */
    struct IdRange
    {
        int first = 0;
        int last = 0;
        int overflowFirst = 0;

        /** The number of the index-th item. */
        int idFor (int index) const noexcept;
    };

    constexpr IdRange plugins { 100, 998, 1000000 };
    constexpr IdRange macros { 5000, 6998, 2000000 };
    constexpr IdRange tests { 7000, 8999, 3000000 };
    constexpr IdRange moduleTracks { 9000, 999999, 4000000 };

    /** Items of the patch editor's commands: this base + the command id. The
        bare command id would be the number of a plain item too (15 is both
        "Save As..." and "Import Stems"), and the menu bar reports the chosen
        number to the model after a command item has run. */
    constexpr int firstCommandItem = 9000000;
    constexpr int lastCommandItem = firstCommandItem + 999;

    constexpr int firstExample = 1000;     // + the position in the example list
    constexpr int firstRecent = 2000;      // + the position in the recent list
    constexpr int maxRecentItems = 100;
}
