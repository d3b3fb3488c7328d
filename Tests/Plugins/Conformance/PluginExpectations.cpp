/*
 * Builds a table with one row per plug-in, saying what a host should see of it: buses, tail,
 * latency, parameters, files written and the parameter moves that should change its state. The
 * helpers `instrument`, `effect` and `drum` fill in what a kind of plug-in shares, and `makeAll`
 * then overrides or adds what is particular to each. The tests reach the table through `of`, which
 * builds it on the first call and looks rows up by name. A field left alone keeps the default
 * `Plugin` gives it, so a row states just its differences.
 */
#include "PluginExpectations.h"

#include <gtest/gtest.h>

namespace PluginExpectations
{
    namespace
    {
        // Two entries rather than an empty list: the latency check loops over them, so each rate
        // is loaded and must report exactly 0 samples. An empty list would check nothing. The
        // order is sample rate, fewest, most. It is copied while `makeAll` runs, so `of` must not
        // be called from another file's static initialisers, which may run before this is filled.
        const std::vector<Latency> none { { 44100.0, 0, 0 }, { 48000.0, 0, 0 } };

        // The starting row for plug-ins played by MIDI. Zero main inputs also makes the bypass
        // test skip them, as there is no input to compare the output with.
        Plugin instrument (const char* name)
        {
            Plugin plugin;
            plugin.name = name;
            plugin.acceptsMidi = true;
            plugin.isInstrument = true;
            plugin.mainInputs = 0;
            plugin.latencies = none;
            return plugin;
        }

        // The starting row for plug-ins that process audio. It leaves the channel counts and MIDI
        // flags at the defaults of `Plugin`; a plug-in that differs, such as RIF-1 with its MIDI,
        // sets them afterwards.
        Plugin effect (const char* name)
        {
            Plugin plugin;
            plugin.name = name;
            plugin.latencies = none;
            return plugin;
        }

        /** The drum synthesizers: the text of every parameter's default, a two-second tail. */
        Plugin drum (const char* name, std::vector<std::pair<const char*, const char*>> defaults, Move move)
        {
            auto plugin = instrument (name);
            plugin.tailSeconds = 2.0;
            // Texts are kept as bare pointers, so they must outlive the table; string literals do.
            // They are compared whole, so sign, decimals and unit all count: "+36.0 st" does not
            // match "36 st".
            for (const auto& [parameter, text] : defaults)
                plugin.parameters.push_back (defaultText (parameter, text));
            // One move is enough for the state test, provided it takes the parameter away from its
            // default: the moved state must differ from that of a fresh instance.
            plugin.moves = { move };
            return plugin;
        }

        /** The number a parameter's default reads, within 0.2 % (EK-1: within 0.011). */
        Parameter defaultNear (const char* name, float value, float tolerance = unchecked)
        {
            // `unchecked` is a NaN, which `expectValueAt` skips, so neither end is compared by
            // number here. It also marks a tolerance not given: then 10000 may be off by 20.001
            // and 0.5 by 0.002. The added 0.001 keeps a default of 0 from having no tolerance at
            // all.
            return named (name).numbers (unchecked, value, unchecked, std::isnan (tolerance) ? 0.002f * std::abs (value) + 0.001f : tolerance);
        }

        /** NB-1's and OV-1's rows: the texts at both ends, the numbers within 0.6 % of the range. */
        Parameter padRow (const char* name, const char* atMinimum, const char* atMaximum, float minimum, float defaultValue, float maximum)
        {
            // The null default text makes the default compare by number in both formats, while the
            // ends compare by text in VST3 and by number in LV2. For Grain Size, 20 to 400, the
            // tolerance is 0.006 * 380 = 2.28, so a default of 120 passes from 117.72 to 122.28.
            return named (name).texts (atMinimum, nullptr, atMaximum).numbers (minimum, defaultValue, maximum, 0.006f * (maximum - minimum));
        }

        // The order of the rows does not matter, but names must be unique: `of` returns the first
        // match, so a second row of the same name would never be used.
        std::vector<Plugin> makeAll()
        {
            std::vector<Plugin> rows;

            rows.push_back (drum ("BX-1", { { "Tune", "50.0 Hz" }, { "Pitch Amount", "+36.0 st" }, { "Pitch Time", "35.0 ms" },
                                            { "Decay", "500 ms" }, { "Shape", "Sine" }, { "Click", "35 %" }, { "Click Tone", "2.20 kHz" },
                                            { "Sub", "45 %" }, { "Drive", "20 %" }, { "Punch", "30 %" }, { "Tone", "Flat" },
                                            { "Output", "0.0 dB" } },
                                  { "Shape", 0.5f }));

            {
                auto cg1 = effect ("CG-1");
                // 0.005 s * 44100 = 220.5, expected as 221, and 0.005 s * 48000 = 240. Fewest and
                // most are equal, so the reported latency must match to the sample.
                cg1.latencies = { { 44100.0, 221, 221 }, { 48000.0, 240, 240 } };   // its 5 ms lookahead
                // The bypass test then compares output sample i with input sample i, although the
                // plug-in still reports its latency.
                cg1.bypassKeepsLatency = false;   // its bypass gives the input back untouched, as it came in
                // `numbers` takes minimum, default and maximum in the unit shown. `normalised` is
                // for switches: both the default and the value right after loading must be within
                // 1e-6 of it. Labels are compared through VST3 alone.
                cg1.parameters = {
                    named ("Threshold").numbers (-30.0f, -1.0f, 0.0f).withLabel ("dB"),
                    named ("Ceiling").numbers (-3.0f, -0.3f, 0.0f).withLabel ("dB"),
                    named ("Release").numbers (1.0f, 120.0f, 1000.0f).withLabel ("ms"),
                    named ("Knee").numbers (0.0f, 2.0f, 12.0f).withLabel ("dB"),
                    named ("Input Gain").numbers (-12.0f, 0.0f, 24.0f).withLabel ("dB"),
                    named ("Output Gain").numbers (-24.0f, 0.0f, 12.0f).withLabel ("dB"),
                    named ("Lookahead").normalised (1.0f), named ("Auto Release").normalised (1.0f),
                    named ("Stereo Link").normalised (1.0f), named ("Bypass").normalised (0.0f),
                };
                // Values are normalised positions from 0 to 1, not decibels or milliseconds.
                // Stereo Link goes to 0 because its default is 1; moving it to 1 would change
                // nothing. The third number is how far the value read after restoring the state
                // may be off.
                cg1.moves = { { "Threshold", 0.25f, 1.0e-4f }, { "Release", 0.8f }, { "Stereo Link", 0.0f, 1.0e-6f } };
                rows.push_back (cg1);
            }

            {
                auto dy1 = effect ("DY-1");
                // The side-chain's channels come on top of the main bus, so the test leaves the
                // total input count unchecked; the main bus's own count is still compared.
                dy1.sideChain = true;
                dy1.parameters = {
                    named ("Threshold").numbers (-60.0f, -18.0f, 0.0f), named ("Ratio").numbers (1.0f, 4.0f, 20.0f),
                    named ("Attack").numbers (0.1f, 10.0f, 200.0f), named ("Release").numbers (5.0f, 120.0f, 2000.0f),
                    named ("Knee").numbers (0.0f, 6.0f, 24.0f), named ("Makeup").numbers (-12.0f, 0.0f, 24.0f),
                    named ("Mix").numbers (0.0f, 100.0f, 100.0f), named ("SC HPF").numbers (20.0f, 20.0f, 1000.0f),
                    named ("Detector").normalised (0.0f), named ("Stereo Link").normalised (1.0f),
                    named ("Auto Release").normalised (0.0f), named ("External SC").normalised (0.0f),
                    named ("SC Listen").normalised (0.0f), named ("Bypass").normalised (0.0f),
                };
                dy1.moves = { { "Threshold", 0.25f, 1.0e-4f }, { "Detector", 1.0f }, { "External SC", 1.0f } };
                rows.push_back (dy1);
            }

            {
                auto ek1 = effect ("EK-1");
                ek1.tailSeconds = 4.0;
                // The fixed 0.011 replaces the proportional tolerance: High Cut must read within
                // 0.011 of 10000, not within 20.001.
                ek1.parameters = {
                    defaultNear ("Input Gain", 0.0f, 0.011f), defaultNear ("Time L", 350.0f, 0.011f), defaultNear ("Time R", 525.0f, 0.011f),
                    defaultText ("Division L", "1/8"),
                    defaultNear ("Feedback", 0.4f, 0.011f), defaultNear ("High Cut", 10000.0f, 0.011f), defaultNear ("Mix", 0.35f, 0.011f),
                    named ("Tempo Sync"),
                };
                // A bare name still checks something: the parameter must exist and be automatable.
                // It must be listed too, since the test fails on a parameter that neither has a
                // row nor looks like the wrapper's own.
                for (const auto* name : { "Output Gain", "Link Times", "Division R", "Crossfeed", "Low Cut", "Mod Rate",
                                          "Mod Depth", "Drive", "Width", "Ducking" })
                    ek1.parameters.push_back (named (name));
                ek1.moves = { { "Time L", 0.7f, 1.0e-4f }, { "Tempo Sync", 1.0f, 1.0e-6f }, { "Width", 0.2f } };
                rows.push_back (ek1);
            }

            {
                auto hol1 = effect ("HOL-1");
                // Compared within 0.01 s, and through VST3 alone because it is not zero.
                hol1.tailSeconds = 25.0;
                hol1.parameters = {
                    defaultNear ("Size", 0.5f), defaultNear ("Decay", 0.5f), defaultNear ("Pre-Delay", 20.0f),
                    defaultNear ("Low Cut", 90.0f), defaultNear ("High Cut", 10000.0f), defaultNear ("Modulation", 0.25f),
                    defaultNear ("Width", 1.0f), defaultNear ("Mix", 0.3f), defaultNear ("Output", 0.0f),
                };
                hol1.moves = { { "Size", 0.7f }, { "Output", 0.25f } };
                rows.push_back (hol1);
            }

            {
                auto jt1 = effect ("JT-1");
                jt1.tailSeconds = 0.1;
                for (const auto* name : { "LFO Shape", "Stages", "Rate", "Depth", "Manual", "Feedback", "Mix", "Width", "Tone", "Output", "Bypass" })
                    jt1.parameters.push_back (named (name));
                // The text expected at the normalised value 0.5, which for a choice lies between
                // the first and last names; it is compared through VST3 alone.
                jt1.parameters.push_back (named ("Mode").half ("Phaser"));
                jt1.moves = { { "Feedback", 0.1f }, { "Mode", 1.0f } };
                rows.push_back (jt1);
            }

            {
                auto lo1 = instrument ("LO-1");
                // Unlike `padRow`, this also gives the default's text, so in VST3 all three points
                // compare by text and the numbers serve LV2. The tolerance is 0.2 % of the range:
                // 27.94 for Cutoff.
                const auto row = [] (const char* name, const char* atMinimum, const char* atDefault, const char* atMaximum,
                                     float minimum, float defaultValue, float maximum)
                {
                    return named (name).texts (atMinimum, atDefault, atMaximum)
                                       .numbers (minimum, defaultValue, maximum, 0.002f * (maximum - minimum));
                };
                // Text and number may use different scales. Noise shows "5 %" for 0.02 because its
                // range ends at 0.4, and Warmth shows "-1.2 dB" for 0.4, as -6 + 0.4 * 12 = -1.2.
                // The escaped bytes in Tone are a UTF-8 arrow, which `expectValueAt` decodes
                // before comparing.
                lo1.parameters = {
                    row ("Tone", "Sine", "Tri\xe2\x86\x92Saw", "Square", 0, 0.55f, 1), row ("Drive", "0 %", "30 %", "100 %", 0, 0.3f, 1),
                    row ("Sub", "0 %", "55 %", "100 %", 0, 0.55f, 1), row ("Noise", "0 %", "5 %", "100 %", 0, 0.02f, 0.4f),
                    row ("Octave", "-2", "+0", "+2", -2, 0, 2), row ("Cutoff", "30 Hz", "500 Hz", "14.00 kHz", 30, 500, 14000),
                    row ("Resonance", "0 %", "55 %", "100 %", 0, 0.55f, 1), row ("Env Amount", "0 %", "65 %", "100 %", 0, 0.65f, 1),
                    row ("Decay", "5 ms", "280 ms", "2000 ms", 5, 280, 2000), row ("Attack", "0.5 ms", "6.0 ms", "500 ms", 0.5f, 6, 500),
                    row ("Sustain", "0 %", "85 %", "100 %", 0, 0.85f, 1), row ("Release", "5 ms", "220 ms", "2500 ms", 5, 220, 2500),
                    row ("Glide", "Off", "60 ms", "1500 ms", 0, 60, 1500), row ("Warmth", "-6.0 dB", "-1.2 dB", "+6.0 dB", 0, 0.4f, 1),
                    row ("Output", "-24.0 dB", "0.0 dB", "12.0 dB", -24, 0, 12),
                };
                lo1.moves = { { "Cutoff", 0.8f }, { "Octave", 0.0f } };
                rows.push_back (lo1);
            }

            {
                auto mz1 = effect ("MZ-1");
                mz1.tailSeconds = 25.0;
                // `asChoice` has Character's name compared in LV2 as well as in VST3. Its null
                // texts leave the default and the maximum without a text check.
                mz1.parameters = {
                    defaultNear ("Size", 0.55f), defaultNear ("Decay", 0.55f), defaultNear ("Pre-Delay", 20.0f), defaultNear ("Mix", 0.3f),
                    defaultNear ("Low Cut", 90.0f), defaultNear ("High Cut", 9000.0f),
                    named ("Character").texts ("Hall", nullptr, nullptr).asChoice(), named ("Width"),
                    named ("Damping"), named ("Modulation"), named ("Diffusion"),
                };
                mz1.moves = { { "Size", 0.7f }, { "Character", 1.0f, 1.0e-6f }, { "Width", 0.2f } };
                rows.push_back (mz1);
            }

            {
                auto nb1 = instrument ("NB-1");
                const auto row = padRow;
                // For parameters from 0 to 1 shown with three decimals; the tolerance comes to
                // 0.006.
                const auto unit = [] (const char* name, float defaultValue) { return padRow (name, "0.000", "1.000", 0, defaultValue, 1); };
                nb1.parameters = {
                    named ("Source").texts ("Vocal", "Vocal", "Air").asChoice(),
                    unit ("Position", 0.3f), unit ("Spray", 0.2f), row ("Grain Size", "20.0", "400.0", 20, 120, 400),
                    row ("Density", "4.0", "160.0", 4, 30, 160), row ("Pitch", "-24", "24", -24, 0, 24), unit ("Pitch Spray", 0.04f),
                    unit ("Reverse", 0.1f), unit ("Pan Spread", 0.65f), unit ("Movement", 0.3f), row ("Attack", "0.05", "8.00", 0.05f, 0.5f, 8),
                    row ("Release", "0.10", "12.00", 0.1f, 1.8f, 12), unit ("Tone", 0.5f), unit ("Drive", 0.15f), unit ("Lushness", 0.55f),
                    unit ("Space", 0.55f), unit ("Width", 0.85f), row ("Volume", "-36.0", "6.0", -36, -6, 6), row ("Octave", "-2", "2", -2, 0, 2),
                    row ("LFO Rate", "0.050", "4.000", 0.05f, 0.3f, 4),
                };
                nb1.moves = { { "Grain Size", 0.7f, 2.0e-3f }, { "Source", 1.0f } };
                rows.push_back (nb1);
            }

            {
                auto ov1 = instrument ("OV-1");
                // The default comes before the range here, while `padRow` takes minimum, default,
                // maximum; the call below puts them in order. Volume's -6, -36, 6 therefore means
                // a default of -6 between -36 and 6.
                const auto row = [] (const char* name, const char* atMinimum, const char* atMaximum, float defaultValue, float start, float end)
                {
                    return padRow (name, atMinimum, atMaximum, start, defaultValue, end);
                };
                const auto unit = [] (const char* name, float defaultValue) { return padRow (name, "0.000", "1.000", 0, defaultValue, 1); };
                ov1.parameters = {
                    unit ("Texture", 0.5f), unit ("Warmth", 0.55f), unit ("Brightness", 0.55f), unit ("Movement", 0.35f),
                    unit ("Lushness", 0.55f), unit ("Space", 0.45f), unit ("Delay", 0.18f), unit ("Width", 0.85f), unit ("Drive", 0.2f),
                    row ("Attack", "0.05", "8.00", 1.2f, 0.05f, 8), row ("Release", "0.10", "12.00", 2.2f, 0.1f, 12),
                    row ("Volume", "-36.0", "6.0", -6, -36, 6), row ("Octave", "-2", "2", 0, -2, 2),
                    named ("Character").texts ("Warm Pad", "Warm Pad", "Air").asChoice(),
                    row ("LFO Rate", "0.050", "5.000", 0.35f, 0.05f, 5),
                };
                ov1.moves = { { "Release", 0.9f }, { "Character", 1.0f } };
                rows.push_back (ov1);
            }

            {
                // The kit is its state: a host sees no parameter of its own.
                auto pq1 = instrument ("PQ-1");
                // With no parameters and no moves, the state test does not ask for a changed
                // state, but still checks that the state survives restoring, preparing and refused
                // data.
                pq1.tailSeconds = 5.0;
                rows.push_back (pq1);
            }

            {
                auto qz1 = effect ("QZ-1");
                // Zero is the one tail that is also checked through LV2.
                qz1.tailSeconds = 0.0;
                // A range, since the exact figure is not fixed here: 1 to 31 samples pass, while 0
                // fails. The test keeps processing blocks until the reported value falls inside it
                // or its attempts run out.
                qz1.latencies = { { 44100.0, 1, 31 }, { 96000.0, 1, 31 } };   // its oversampler's
                // The host must find a bypass parameter, and it must be off by default.
                qz1.hostBypass = true;
                qz1.parameters = {
                    named ("Drive").texts ("-12.0 dB", "0.0 dB", "24.0 dB"), named ("Bits").texts ("1.00 bit", "16.00 bit", "16.00 bit"),
                    named ("Rate").texts ("200 Hz", "50.00 kHz", "50.00 kHz"), named ("Dither").texts ("0 %", "0 %", "100 %"),
                    named ("Tone").texts ("-9.0 dB", "Flat", "+9.0 dB"), named ("Mix").texts ("0 %", "100 %", "100 %"),
                    named ("Output").texts ("-24.0 dB", "0.0 dB", "12.0 dB"), named ("Bypass").normalised (0.0f),
                };
                qz1.moves = { { "Bits", 0.3f }, { "Tone", 0.8f } };
                rows.push_back (qz1);
            }

            {
                // An arpeggiator: MIDI in and out, audio passed through, no parameters of its own.
                auto rif1 = effect ("RIF-1");
                rif1.acceptsMidi = true;
                rif1.producesMidi = true;
                // Compared as one string with the listing of the temporary home, so order, line
                // breaks and the slash after each folder matter. The listing may be empty or
                // already this after loading, but must be exactly this after a block has played.
                rif1.filesOnceItPlays = ".config/\n.config/RIF-1/\n.config/RIF-1/Patterns/\n.config/RIF-1/Patterns/Default.rif1pattern";
                rows.push_back (rif1);
            }

            {
                auto sw1 = effect ("SW-1");
                sw1.tailSeconds = 0.0;
                for (const auto* name : { "Resonance", "Drive", "Filter Type", "LFO Rate", "LFO Depth", "LFO Shape",
                                          "Env Amount", "Env Attack", "Env Release", "Mix", "Output" })
                    sw1.parameters.push_back (named (name));
                sw1.parameters.push_back (named ("Cutoff").texts ("20.0 Hz", "1.20 kHz", nullptr));
                // Together these say that Slope starts at its top choice: its normalised default
                // is 1, and the text there is "24 dB/oct".
                sw1.parameters.push_back (named ("Slope").texts (nullptr, nullptr, "24 dB/oct").normalised (1.0f));
                sw1.moves = { { "Cutoff", 0.4f }, { "LFO Shape", 1.0f, 1.0e-6f } };
                rows.push_back (sw1);
            }

            rows.push_back (drum ("TK-1", { { "Tune", "800 Hz" }, { "Metal", "85 %" }, { "Spread", "100 %" }, { "HP Cut", "6.50 kHz" },
                                            { "Bright", "9.00 kHz" }, { "Shimmer", "4.00 Q" }, { "Decay", "90 ms" }, { "Hold", "Closed" },
                                            { "Air", "55 %" }, { "Color", "7.00 kHz" }, { "Drive", "20 %" }, { "Tone", "Flat" },
                                            { "Width", "55 %" }, { "Output", "0.0 dB" } },
                                  { "Decay", 0.8f }));

            {
                auto tn1 = effect ("TN-1");
                tn1.tailSeconds = 4.0;
                for (const auto* name : { "Pitch", "Fine", "Mix", "Feedback", "Formant", "Width", "Drive", "Low Cut", "High Cut", "Quality" })
                    tn1.parameters.push_back (named (name));
                tn1.parameters.push_back (named ("Character").half ("Wide"));
                // Character moves to 1, away from the middle position whose text the row checks.
                tn1.moves = { { "Feedback", 0.3f }, { "Character", 1.0f } };
                rows.push_back (tn1);
            }

            rows.push_back (drum ("ZR-1", { { "Tune", "200.0 Hz" }, { "Pitch", "+8.0 st" }, { "Pitch Time", "12.0 ms" }, { "Decay", "110 ms" },
                                            { "Body", "65 %" }, { "Sizzle", "85 %" }, { "Color", "4.50 kHz" }, { "Tail", "220 ms" },
                                            { "Buzz", "1.60 Q" }, { "Snap", "55 %" }, { "Drive", "18 %" }, { "Tone", "Flat" },
                                            { "Output", "0.0 dB" } },
                                  { "Tail", 0.3f }));
            return rows;
        }
    }

    // The reference stays valid until the program ends, so tests may hold on to it. An unknown
    // name fails the running test without stopping it, and the caller gets a default row instead
    // of a null to handle.
    const Plugin& of (const juce::String& name)
    {
        // Built once, on the first call, and never changed afterwards, which keeps references to
        // its rows valid.
        static const auto rows = makeAll();
        for (const auto& row : rows)
            if (name == row.name)
                return row;
        ADD_FAILURE() << "no expectations for " << name;
        static const Plugin nothing {};
        return nothing;
    }
}
