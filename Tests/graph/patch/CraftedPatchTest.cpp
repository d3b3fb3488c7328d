/*
 * Feeds damaged, out-of-range and very deep patch texts to the parser and the loader and checks
 * what is left. A table pairs each text with whether it parses, the start of the log line it
 * causes and the number of top-level modules that remain. Texts that parse are then loaded,
 * repaired and saved like a normal patch. Smaller tests cover value lists, sample notes and the
 * module count. Tests that build modules reset the catalogue first, because numbering lives in
 * that singleton.
 */
#include "PatchTestSupport.h"

#include "modules/control/RadioGroupModule.h"
#include "modules/sound/SamplerModule.h"

#include <gtest/gtest.h>

namespace
{
    struct Crafted
    {
        const char* label;
        juce::String text;
        bool parses;
        const char* logLine;   // a line starting with this is expected
        // Not read when parses is false, so the 0 in those rows is only a filler.
        size_t modules;        // top-level modules after loading
    };

    // Puts one module inside another, depth times, with indices counting up from 1 so that none
    // repeat. For example, a depth of 2 gives a root holding module 1, which holds module 2.
    juce::String nested (int depth)
    {
        juce::String open, close;

        for (int i = 0; i < depth; ++i)
        {
            open << "<Modules><Module name=\"c\" index=\"" << (i + 1) << "\" isPrefab=\"0\">";
            close = "</Module></Modules>" + close;
        }

        return "<Module>" + open + close + "</Module>";
    }

    // Opens elements and never closes them. The expected log line speaks of nesting, so the depth
    // check must refuse the text before the missing ends are reported.
    juce::String deepText (int depth)
    {
        juce::String text;

        for (int i = 0; i < depth; ++i)
            text << "<a>";

        return text;
    }
}

TEST (CraftedPatch, EachDamagedFileGivesItsLogLineAndASaneGraph)
{
    // A good module that many rows share. Where it stands beside a skipped one, a count of 1 shows
    // that loading went on after the bad entry.
    const juce::String sine = R"(<Module name="Sine" index="1" isPrefab="1" prefabId="71"><Pins/></Module>)";

    // Some rows lose a module and some only a setting. The unknown prefab id drops module 2 and
    // keeps the sine, giving 1. The duplicate indices keep both modules, giving 2, and leave the
    // clash to the repair below. The refused plug-in name and the oversize grid cost the setting,
    // not the module. The nested text goes 5 levels past the limit, yet its outermost module
    // stays, so the top level still counts 1.
    const std::vector<Crafted> cases {
        { "legacy root", "<Synth><Modules>" + sine + "</Modules><Connections/></Synth>", true, "Found 0connections.", 1 },
        { "unknown prefab id", R"(<Module><Modules><Module name="x" index="2" isPrefab="1" prefabId="999"/>)" + sine
              + R"(</Modules><Connections><Connection source="2" target="1" a="201" b="101"/></Connections></Module>)",
          true, "Patch: skipping module 'x' with prefab id 999", 1 },
        { "duplicate indices", "<Module><Modules>" + sine + sine + "</Modules></Module>", true, "Module Sine has 0", 2 },
        { "oversize grid", R"(<Module><Modules><Module name="Seq" index="3" isPrefab="1" prefabId="80" config="/////w=="/></Modules></Module>)",
          true, "Step sequencer: grid not restored (size 255 x 255", 1 },
        { "bad note", R"(<Module><Modules><Module name="Sampler" index="4" isPrefab="1" prefabId="53"><sample note="500" samplePath="/etc/passwd"/><sample note="0" samplePath="/x"/></Module></Modules></Module>)",
          true, "Sampler: skipping sample with note 500", 1 },
        { "extra pins", R"(<Module><Modules><Module name="Sine" index="5" isPrefab="1" prefabId="71"><Pins>)"
              + juce::String::repeatedString ("<Pin index=\"1\"/>", 40) + "</Pins></Module></Modules></Module>",
          true, "Patch: module 'Sine' lists 40 pins", 1 },
        { "bad Base64", R"(<Module><Modules><Module name="Plugin" index="6" isPrefab="1" prefabId="79" plugin="../../lib/evil" state="!!not base64!!"/>)" + sine + "</Modules></Module>",
          true, "PluginModule: refused plug-in name", 2 },
        { "index out of range", R"(<Module><Modules><Module name="big" index="9223372036854775807" isPrefab="0"/>)" + sine + "</Modules></Module>",
          true, "Patch: skipping module 'big' with index", 1 },
        { "deep nesting", nested (ModuleUtils::maxNestingDepth + 5), true, "Patch: sub-patches nested deeper", 1 },
        { "deep XML", deepText (5000), false, "Patch refused: elements nested", 0 },
        { "malformed UTF-8", juce::String::fromUTF8 ("<Module><Modules><P\xff\xff\xff\xff", 23), false, "Patch refused: the text is not valid UTF-8", 0 },
        // Found by fuzzing: JUCE's reader ran one byte past the end of this text.
        { "stray lead byte in a closing tag", juce::String::fromUTF8 ("<M><s></\xc0>", 10), false, "Patch refused: the text is not valid UTF-8", 0 },
        { "stray three-byte lead in a closing tag", juce::String::fromUTF8 ("<M><o></\xe0>", 10), false, "Patch refused: the text is not valid UTF-8", 0 },
        { "cut inside the last tag", "<Module><Modules>" + sine + "</Modules></Module", false, "Patch refused: the text ends inside a tag", 0 },
        { "truncated XML", "<Module><Modules>" + sine.substring (0, 30), false, "Patch refused:", 0 },
        // Found by fuzzing: JUCE's number reader overflowed on the exponent.
        { "an exponent no reader holds", R"(<Module><Modules><Module name="Knob" index="7" isPrefab="1" prefabId="69" value="10e0006000000000"/></Modules></Module>)",
          false, "Patch refused: a number whose exponent is out of range", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Made anew for each row, so a line logged by an earlier row can't satisfy this one.
        CapturedLog log;
        freshCatalogue();

        juce::ValueTree tree;
        const auto parsed = ModuleUtils::parsePatch (c.text, tree);
        // A mismatch ends the whole test, because the code below relies on the row's flag to
        // decide whether the tree may be loaded.
        ASSERT_EQ (parsed.wasOk(), c.parses) << parsed.getErrorMessage();

        if (! c.parses)
        {
            // The caller gets the same message for every refusal. The particular reason is found
            // only in the log, hence the second check.
            EXPECT_EQ (parsed.getErrorMessage(), "file is not a valid Wirebank project (XML parse failed).");
            EXPECT_GE (log.countStartingWith (c.logLine), 1) << log.lines.joinIntoString ("\n");
            continue;
        }

        PatchRoot patch;
        patch.load (tree);
        EXPECT_GE (log.countStartingWith (c.logLine), 1) << log.lines.joinIntoString ("\n");
        EXPECT_EQ (patch.modules().size(), c.modules);
        // The one row with a cable runs it from module 2 to module 1. Module 2 is skipped there,
        // so the cable must go with it.
        EXPECT_TRUE (patch.cables().empty());

        // What loaded saves again and repairs without trouble.
        PrefabFactory::getInstance()->raiseNextIndexAbove (ModuleUtils::maxIndexInTree (patch.root.modules));
        // The catalogue's counter was raised first, so numbers it gives out from here on lie above
        // every loaded index. In the duplicate row two modules arrive as number 1, and after this
        // call no clash may be left.
        ModuleUtils::autoFixIndexCollisions (patch.root.modules);
        EXPECT_TRUE (ModuleUtils::findIndexCollisions (patch.root.modules).empty());
        EXPECT_TRUE (patch.save().isValid());
    }
}

// A list is read number by number, past the reader's check of each value's start.
TEST (CraftedPatch, AnExponentNoReaderHoldsInAListReadsAsItsValue)
{
    freshCatalogue();
    juce::ValueTree tree;
    // The same kind of exponent makes the knob row of the table fail. Here the attribute starts
    // with 0.5, so the text passes and the list's own reader has to cope with the later entries.
    ASSERT_TRUE (ModuleUtils::parsePatch (R"(<Module><Modules><Module name="Radio" index="8" isPrefab="1" prefabId="102" numButtons="4"
        labels="a,b,c,d" values="0.5,10e0006000000000,-3e0006000000000,7e-0006000000000"/></Modules></Module>)", tree).wasOk());

    PatchRoot patch;
    patch.load (tree);
    ASSERT_EQ (patch.modules().size(), 1u);
    auto* radio = dynamic_cast<RadioGroupModule*> (patch.modules()[0]);
    ASSERT_NE (radio, nullptr);
    // An entry that can't be held keeps its place as 0, so four buttons still have four values and
    // none moves to a neighbour.
    EXPECT_EQ (radio->getValues(), (std::vector<float> { 0.5f, 0.0f, 0.0f, 0.0f })) << "a value past any float reads as 0";
}

TEST (CraftedPatch, ANoteInsideTheRangeFillsItsSlotPath)
{
    freshCatalogue();
    PatchRoot patch;
    patch.load (juce::ValueTree::fromXml (R"(<Module><Modules><Module name="Sampler" index="4" isPrefab="1" prefabId="53">
        <sample note="1" samplePath="/no/such/file.wav"/><sample note="128" samplePath="/no/such/other.wav"/></Module></Modules></Module>)"));

    ASSERT_EQ (patch.modules().size(), 1u);
    auto* sampler = dynamic_cast<SamplerModule*> (patch.modules()[0]);
    ASSERT_NE (sampler, nullptr);
    // Notes in the file count from 1 and slots from 0: note 1 fills slot 0, and note 128 fills
    // slot 127.
    EXPECT_EQ (sampler->samplePaths[0], "/no/such/file.wav");
    EXPECT_EQ (sampler->samplePaths[127], "/no/such/other.wav");
    // The file doesn't exist, so no sample is loaded, but its path is kept.
    EXPECT_EQ (sampler->getSlot (0), nullptr);
}

TEST (CraftedPatch, CountsModulesOfEveryDepth)
{
    auto tree = juce::ValueTree::fromXml (R"(<Module><Modules>
        <Module><Modules><Module/><Module/><Module/></Modules></Module><Module/><Module/>
        </Modules></Module>)");
    // One container, the three modules inside it and two beside it make 6. The root itself is not
    // counted, which is why a bare root gives 0.
    EXPECT_EQ (ModuleUtils::countModulesInValueTree (tree), 6);
    EXPECT_EQ (ModuleUtils::countModulesInValueTree (juce::ValueTree ("Module")), 0);
}
