/*
 * Checks the functions that wire pins directly, and the cable object they create. Wiring two pins
 * does two things: it stores a link in one of them, chosen by pin type, and adds a cable to the
 * container's list. Deleting the cable takes that link away again, so a cable and its link live
 * and die together. Each case builds its own pair of modules, so no link or cable carries over to
 * the next.
 */
#include "GraphTestSupport.h"

#include "graph/Connection.h"
#include "graph/ModuleUtils.h"

#include <gtest/gtest.h>

namespace
{
    /** Module 1 holds output pins (101 audio, 102 event), module 2 input pins
        (201 audio, 202 event); both live in a container whose cable list is used. */
    struct TwoModules
    {
        // makeModule sets the index before the pins are added, and pin numbers follow from it:
        // index times 100 plus the pin's place in its module, so the second pin of module 2 gets
        // 202.
        TwoModules()
        {
            container.modules->push_back (first);
            container.modules->push_back (second);
            audioOut = addPinTo (*first, Terminal::OUT, Terminal::AUDIO);
            eventOut = addPinTo (*first, Terminal::OUT, Terminal::EVENT);
            audioIn = addPinTo (*second, Terminal::IN, Terminal::AUDIO);
            eventIn = addPinTo (*second, Terminal::IN, Terminal::EVENT);
        }

        // Owns both modules once they are on its list and destroys them with itself, so the tests
        // delete neither.
        Module container { "Root" };
        Module* first = makeModule (1, "Osc");
        Module* second = makeModule (2, "Filter");
        Pin* audioOut = nullptr;
        Pin* eventOut = nullptr;
        Pin* audioIn = nullptr;
        Pin* eventIn = nullptr;
    };
}

TEST (ModuleUtilsAddConnection, FollowsTheLinkRuleByTheFirstPinsType)
{
    {
        TwoModules g;
        ModuleUtils::addConnection (g.first, g.eventOut, g.second, g.eventIn, g.container.connections);
        EXPECT_EQ (g.eventOut->connections, std::vector<Pin*> { g.eventIn });
        EXPECT_TRUE (g.eventIn->connections.empty());
        EXPECT_EQ (g.container.connections->size(), 1u);
    }
    {
        // Here the input is named first. The link still lands in the input, while the cable starts
        // at the pin named first.
        TwoModules g;
        ModuleUtils::addConnection (g.second, g.audioIn, g.first, g.audioOut, g.container.connections);
        EXPECT_EQ (g.audioIn->connections, std::vector<Pin*> { g.audioOut });
        EXPECT_TRUE (g.audioOut->connections.empty());
        ASSERT_EQ (g.container.connections->size(), 1u);
        EXPECT_EQ (g.container.connections->front()->sourcePin, g.audioIn);
    }
    {
        TwoModules g;
        // Has to exist before the call so that it catches the lines the call writes. Their exact
        // wording is checked below, so rewording a message breaks this test.
        CapturedLog log;
        ModuleUtils::addConnection (g.first, g.audioOut, g.second, g.audioIn, g.container.connections);
        EXPECT_EQ (g.audioIn->connections, std::vector<Pin*> { g.audioOut });
        EXPECT_TRUE (g.audioOut->connections.empty());
        EXPECT_TRUE (log.lines.contains ("0, 1, 0, 0"));
        // The pin that holds the link is named first, so input 201 comes before output 101
        // although the call named the output first.
        EXPECT_TRUE (log.lines.contains ("Connecting pin 201 to pin 101")) << log.lines.joinIntoString ("\n");
        EXPECT_TRUE (log.lines.contains ("Adding connection from module Osc, index 1 to module Filter, index : 2"));
    }
}

TEST (ModuleUtilsAddConnection, PinsOfTheSameDirectionAreLeftAlone)
{
    TwoModules g;
    CapturedLog log;

    ModuleUtils::addConnection (g.first, g.audioOut, g.first, g.eventOut, g.container.connections);

    EXPECT_TRUE (g.audioOut->connections.empty());
    EXPECT_TRUE (g.eventOut->connections.empty());
    EXPECT_TRUE (g.container.connections->empty());
    // The refused call still logs one line, but reports no link and no cable.
    EXPECT_EQ (log.lines.size(), 1);
}

TEST (ModuleUtilsAddConnection, RepeatingItAddsOneCableAndKeepsTheLink)
{
    TwoModules g;
    CapturedLog log;

    ModuleUtils::addConnection (g.first, g.audioOut, g.second, g.audioIn, g.container.connections);
    ModuleUtils::addConnection (g.first, g.audioOut, g.second, g.audioIn, g.container.connections);

    EXPECT_EQ (g.container.connections->size(), 1u);
    // The counts show that the second call stopped before linking, not merely that its result was
    // tidied up later.
    EXPECT_EQ (log.countStartingWith ("Adding connection from module"), 1);
    EXPECT_EQ (log.countStartingWith ("Connecting pin"), 1);
    // The duplicate cable that was thrown away must not have taken the link with it.
    EXPECT_EQ (g.audioIn->connections, std::vector<Pin*> { g.audioOut });
}

TEST (Connection, DestroyingACableUnlinksOnlyItsOwnPins)
{
    TwoModules g;
    Pin otherOut (Terminal::AUDIO);
    otherOut.index = 999;
    // Linked by hand, with no cable, so deleting a cable must leave this link in place. The audio
    // input then holds two links, and only the one to audioOut may go.
    g.audioIn->connections.push_back (&otherOut);

    ModuleUtils::addConnection (g.first, g.audioOut, g.second, g.audioIn, g.container.connections);
    ModuleUtils::addConnection (g.first, g.eventOut, g.second, g.eventIn, g.container.connections);
    ASSERT_EQ (g.container.connections->size(), 2u);

    // The audio cable was added first and is at the front. It is deleted through the list, so its
    // entry has to be erased straight afterwards.
    delete g.container.connections->front();
    g.container.connections->erase (g.container.connections->begin());

    EXPECT_EQ (g.audioIn->connections, std::vector<Pin*> { &otherOut });
    EXPECT_EQ (g.eventOut->connections, std::vector<Pin*> { g.eventIn });

    // otherOut was declared after g and is destroyed before it. Clearing the list keeps the input
    // from pointing at a dead pin while the modules are torn down.
    g.audioIn->connections.clear();
}

TEST (Connection, OutlineIsAThreePixelStrokeBetweenTheTwoEnds)
{
    // A cable may have no modules and no pins; drawing and hit testing need just its two end
    // points.
    Connection cable (nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE (cable.path.isEmpty());

    cable.startPoint = { 100, 100 };
    cable.endPoint = { 300, 200 };
    // Setting the end points does not build the outline; this call does.
    cable.resized();

    ASSERT_FALSE (cable.path.isEmpty());
    EXPECT_TRUE (cable.isHitAt ({ 200, 150 }));   // the midpoint lies on the curve
    EXPECT_TRUE (cable.isHitAt ({ 101, 100 }));   // it leaves horizontally
    EXPECT_TRUE (cable.isHitAt ({ 299, 200 }));   // and enters horizontally
    // At x = 200 the curve passes y = 150, so this point lies 30 pixels above it, far outside the
    // stroke.
    EXPECT_FALSE (cable.isHitAt ({ 200, 120 }));
    EXPECT_FALSE (cable.isHitAt ({ 100, 130 }));

    const auto bounds = cable.path.getBounds();
    // Half of the three-pixel stroke lies on each side of the curve: 100 - 1.5 = 98.5 at the top
    // and 200 + 1.5 = 201.5 at the bottom.
    EXPECT_NEAR (bounds.getY(), 98.5f, 1.0f);
    EXPECT_NEAR (bounds.getBottom(), 201.5f, 1.0f);
}

// The order of the two pins does not matter, but both must match: sharing just pin a is not
// enough.
TEST (Connection, JoinsComparesBothOrders)
{
    Pin a (Terminal::AUDIO), b (Terminal::AUDIO), c (Terminal::AUDIO);
    Connection cable (nullptr, &a, nullptr, &b);

    EXPECT_TRUE (cable.joins (&a, &b));
    EXPECT_TRUE (cable.joins (&b, &a));
    EXPECT_FALSE (cable.joins (&a, &c));
}

TEST (ModuleUtilsLink, EveryTypeButEventIsHeldByTheInput)
{
    // The type is a plain int so that a bare number such as 3 can stand in the table; it is cast
    // before use.
    struct Case { int type; bool outputKeeps; };
    const Case table[] = { { Terminal::AUDIO, false }, { Terminal::EVENT, true }, { Terminal::VALUE, false },
                           { 3, false }, { Terminal::VECTOR, false }, { Terminal::GEOMETRY, false } };

    for (auto& row : table)
    {
        const auto type = static_cast<Terminal::TType> (row.type);
        Pin output (type), input (type);
        // Only the output needs its direction set, as a new pin is an input by default.
        output.direction = Terminal::OUT;
        output.index = 101;
        input.index = 201;

        for (auto order : { 0, 1 })
        {
            // The pins are reused for both argument orders. Without clearing, the link from the
            // first order would still be there and the counts would not show what the second call
            // did.
            output.connections.clear();
            input.connections.clear();

            // link returns the pin that now holds the link, which must be the same one whichever
            // pin is passed first.
            auto* keeper = order == 0 ? ModuleUtils::link (&output, &input) : ModuleUtils::link (&input, &output);

            EXPECT_EQ (keeper, row.outputKeeps ? &output : &input) << "type " << row.type << " order " << order;
            EXPECT_EQ (output.connections.size(), row.outputKeeps ? 1u : 0u);
            EXPECT_EQ (input.connections.size(), row.outputKeeps ? 0u : 1u);
        }
    }
}
