/*
 * Supplies a fixed list of ready-made example scripts, from one-line calls to whole workflows.
 * Each entry is three strings: a group, a title and the JavaScript text itself. The C++ here never
 * runs or checks that text, so a renamed or changed native of the `wirebank` object has to be
 * followed up in these strings by hand. The list is built once and handed out by reference, and
 * callers read it without changing it.
 */
#include "scripting/ScriptSnippets.h"

// The vector is a local static, built on the first call and shared by all later ones, so repeated
// calls cost nothing and return the same object. C++ makes that first construction happen once
// even if threads race for it. An entry needs its group, title and script in this order; since all
// three are strings, the compiler would not notice two of them swapped. Entries of one group stand
// next to each other, and a new one belongs beside its group.
const std::vector<ScriptSnippets::Snippet>& ScriptSnippets::all()
{
    static const std::vector<Snippet> snippets {
        { "Transport", "Play", "wirebank.transport.play();\n" },
        { "Transport", "Stop", "wirebank.transport.stop();\n" },
        { "Transport", "Toggle Play/Stop", "wirebank.transport.toggle();\n" },
        { "Transport", "Is Playing?", "console.log(\"Playing:\", wirebank.transport.isPlaying());\n" },
        { "Transport", "Get Position",
          "var pos = wirebank.transport.getPosition();\n"
          "console.log(\"Position:\", pos.toFixed(3), \"s\");\n" },
        { "Transport", "Jump to Start", "wirebank.transport.setPosition(0);\n" },
        { "Transport", "Get BPM", "console.log(\"BPM:\", wirebank.transport.getBpm());\n" },
        { "Transport", "Set BPM (120)", "wirebank.transport.setBpm(120);\n" },

        { "Tracks", "Track Count", "console.log(\"Tracks:\", wirebank.tracks.count());\n" },
        { "Tracks", "List Track Names", "wirebank.tracks.list().forEach(function(n) { console.log(n); });\n" },
        { "Tracks", "Iterate Tracks (loop)",
          "for (var i = 0; i < wirebank.tracks.count(); i++) {\n"
          "    console.log(i, wirebank.tracks.getName(i), wirebank.tracks.getType(i));\n"
          "}\n" },
        { "Tracks", "Track Info Dump",
          "var i = 0;\n"
          "console.log(wirebank.tracks.getName(i),\n"
          "            \"type=\" + wirebank.tracks.getType(i),\n"
          "            \"gain=\" + wirebank.tracks.getGain(i).toFixed(2),\n"
          "            \"vol=\" + wirebank.tracks.getVolume(i).toFixed(2),\n"
          "            \"pan=\" + wirebank.tracks.getPan(i).toFixed(2),\n"
          "            wirebank.tracks.isMute(i) ? \"MUTE\" : \"\",\n"
          "            wirebank.tracks.isSolo(i) ? \"SOLO\" : \"\");\n" },

        { "Regions", "Iterate Regions of Track 0",
          "var t = 0;\n"
          "for (var r = 0; r < wirebank.tracks.regionCount(t); r++) {\n"
          "    console.log(r, wirebank.regions.getName(t, r),\n"
          "                \"@\" + wirebank.regions.getStart(t, r).toFixed(3) + \"s\",\n"
          "                \"len=\" + wirebank.regions.getLength(t, r).toFixed(3),\n"
          "                \"gain=\" + wirebank.regions.getGain(t, r).toFixed(2));\n"
          "}\n" },
        { "Regions", "Region Info",
          "var t = 0, r = 0;\n"
          "console.log(\"Name:\", wirebank.regions.getName(t, r));\n"
          "console.log(\"Start:\", wirebank.regions.getStart(t, r).toFixed(3) + \"s\");\n"
          "console.log(\"Length:\", wirebank.regions.getLength(t, r).toFixed(3) + \"s\");\n"
          "console.log(\"Gain:\", wirebank.regions.getGain(t, r));\n" },

        { "Actions", "Move Region (+1 sec)", "wirebank.actions.moveRegion(0, 0, 1.0);  // track, region, deltaSeconds\n" },
        { "Actions", "Set Region Gain", "wirebank.actions.setRegionGain(0, 0, 0.5);  // 1.0 = unity, 0 = mute\n" },
        { "Actions", "Add Audio Track",
          "var idx = wirebank.actions.addAudioTrack();\n"
          "console.log(\"New audio track at index\", idx);\n" },
        { "Actions", "Add MIDI Track",
          "var idx = wirebank.actions.addMidiTrack();\n"
          "console.log(\"New MIDI track at index\", idx);\n" },
        { "Actions", "Add Instrument (prompt)",
          "var name = prompt(\"Plugin name?\", \"\");\n"
          "if (name !== null) {\n"
          "    var idx = wirebank.actions.addInstrumentTrack(name);\n"
          "    if (idx < 0) {\n"
          "        alert(\"Failed: \" + name);\n"
          "    } else {\n"
          "        console.log(\"Added at index\", idx);\n"
          "    }\n"
          "}\n" },
        { "Actions", "Delete Track 0", "wirebank.actions.deleteTrack(0);  // undoable via Ctrl-Z\n" },

        { "Plugins", "List Plugins",
          "var plugins = wirebank.plugins.list();\n"
          "console.log(\"Available:\", plugins.length);\n"
          "plugins.forEach(function(n) { console.log(\"  \\u2022 \" + n); });\n" },
        { "Plugins", "Pick Plugin (prompt)",
          "var plugins = wirebank.plugins.list();\n"
          "console.log(\"Available:\\n  \" + plugins.join(\"\\n  \"));\n"
          "var choice = prompt(\"Which plugin?\", plugins.length > 0 ? plugins[0] : \"\");\n"
          "if (choice !== null) {\n"
          "    wirebank.actions.addInstrumentTrack(choice);\n"
          "}\n" },
        { "Plugins", "Open Plugin Window for Track 0", "wirebank.ui.openPlugin(0);  // opens VST editor for track 0\n" },

        { "Dialogs / Logging", "alert", "alert(\"Hello from Wirebank\");\n" },
        { "Dialogs / Logging", "prompt",
          "var answer = prompt(\"Name?\", \"default\");\n"
          "if (answer !== null) console.log(\"Got:\", answer);\n" },
        { "Dialogs / Logging", "console.log", "console.log(\"...\");\n" },
        { "Dialogs / Logging", "console.error", "console.error(\"...\");\n" },
        { "Dialogs / Logging", "print", "print(\"...\");\n" },

        { "Templates", "Project summary",
          "var regions = 0;\n"
          "for (var i = 0; i < wirebank.tracks.count(); i++) {\n"
          "    regions += wirebank.tracks.regionCount(i);\n"
          "}\n"
          "console.log(\"=== Project ===\");\n"
          "console.log(\"BPM:\", wirebank.transport.getBpm());\n"
          "console.log(\"Tracks:\", wirebank.tracks.count());\n"
          "console.log(\"Regions:\", regions);\n" },
        { "Templates", "Halve all region gains",
          "// Halves the gain of every audio region - undo with Ctrl-Z (one tx).\n"
          "for (var t = 0; t < wirebank.tracks.count(); t++) {\n"
          "    if (wirebank.tracks.getType(t) !== \"audio\") continue;\n"
          "    for (var r = 0; r < wirebank.tracks.regionCount(t); r++) {\n"
          "        wirebank.actions.setRegionGain(t, r, wirebank.regions.getGain(t, r) * 0.5);\n"
          "    }\n"
          "}\n"
          "console.log(\"Done.\");\n" },
        { "Templates", "Reset all region gains to 1.0",
          "for (var t = 0; t < wirebank.tracks.count(); t++) {\n"
          "    for (var r = 0; r < wirebank.tracks.regionCount(t); r++) {\n"
          "        wirebank.actions.setRegionGain(t, r, 1.0);\n"
          "    }\n"
          "}\n" },
        { "Templates", "Smoke test: addTrack -> undo roundtrip",
          "// Quick regression check: adding a track and immediately undoing\n"
          "// must leave the project in the original state.\n"
          "var before = wirebank.tracks.count();\n"
          "var idx = wirebank.actions.addAudioTrack();\n"
          "wirebank.test.assert(idx >= 0, \"addAudioTrack should return a valid index\");\n"
          "wirebank.test.assertEquals(wirebank.tracks.count(), before + 1, \"track count after add\");\n"
          "wirebank.actions.undo();\n"
          "wirebank.test.assertEquals(wirebank.tracks.count(), before, \"track count after undo\");\n"
          "console.log(\"PASS: addTrack roundtrip\");\n" },
        { "Templates", "Smoke test: setRegionGain roundtrip",
          "// Mutate a region gain, undo, assert it bounced back to the\n"
          "// original value. Requires at least one audio region in track 0.\n"
          "var t = 0, r = 0;\n"
          "if (wirebank.tracks.regionCount(t) === 0) {\n"
          "    console.error(\"No region on track 0 - load a project with audio first.\");\n"
          "} else {\n"
          "    var before = wirebank.regions.getGain(t, r);\n"
          "    wirebank.actions.setRegionGain(t, r, 0.123);\n"
          "    wirebank.test.assertEquals(wirebank.regions.getGain(t, r), 0.123, \"gain after set\");\n"
          "    wirebank.actions.undo();\n"
          "    wirebank.test.assertEquals(wirebank.regions.getGain(t, r), before, \"gain after undo\");\n"
          "    console.log(\"PASS: gain roundtrip\");\n"
          "}\n" },
        { "Templates", "Instrument-Track + Clip + Record (full workflow)",
          "// Full workflow: pick plugin -> create instrument track -> open\n"
          "// Tracks tab -> create empty MIDI clip 1 bar long -> shift it one\n"
          "// bar forward -> arm the track -> turn metronome on -> hit record.\n"
          "(function () {\n"
          "    var plugins = wirebank.plugins.list();\n"
          "    if (plugins.length === 0) {\n"
          "        alert(\"No instrument plugins scanned.\");\n"
          "        return;\n"
          "    }\n"
          "    var name = prompt(\"Plugin?\", plugins[0]);\n"
          "    if (name === null) return;\n"
          "    var t = wirebank.actions.addInstrumentTrack(name);\n"
          "    if (t < 0) {\n"
          "        alert(\"Failed: \" + name);\n"
          "        return;\n"
          "    }\n"
          "    wirebank.ui.openTrackView();\n"
          "    // 1 bar in 4/4 at current BPM, in seconds.\n"
          "    var bar = 4 * 60 / wirebank.transport.getBpm();\n"
          "    var r = wirebank.actions.addMidiClip(t, 0, bar);\n"
          "    if (r >= 0) wirebank.actions.moveRegion(t, r, bar);\n"
          "    wirebank.tracks.setRecording(t, true);\n"
          "    wirebank.transport.setMetronome(true);\n"
          "    wirebank.transport.setRecording(true);\n"
          "    wirebank.transport.play();\n"
          "    console.log(\"Recording \" + name + \" on track \" + t);\n"
          "})();\n" },
    };

    // Some scripts depend on details worth keeping when they are edited. The full workflow sits in
    // a function because it leaves early with return, which JavaScript forbids at top level. Its
    // bar is 4 * 60 / BPM: at 120 BPM that is 2 s, so the clip is created at 0 with length 2 and
    // moved by 2 to cover 2 to 4 s. The gain test expects 0.123 back, where a plainly widened
    // float would read 0.12300000339746475. Halving skips tracks that are not audio, and running
    // it twice leaves a quarter of the gain.
    return snippets;
}
