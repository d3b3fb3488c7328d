#include "scripting/JavaScriptEditorComponent.h"

#include "Support/MessageLoop.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <thread>
#include <time.h>

namespace
{
    using Output = JavaScriptEditorComponent::OutputRun;

    const auto blue = juce::Colours::cornflowerblue;
    const auto grey = juce::Colours::lightgrey;
    const auto red = juce::Colours::tomato;
    const auto green = juce::Colours::lightgreen;

    /** The runs between the start and end lines, after checking those two. */
    std::vector<Output> bodyOf (const JavaScriptEditorComponent& panel, const juce::String& name = "script")
    {
        auto runs = panel.getOutputRuns();

        if (runs.size() < 2)
        {
            ADD_FAILURE() << "no start and end line";
            return {};
        }

        EXPECT_EQ (runs.front().text, "--- Running " + name + " ---\n");
        EXPECT_EQ (runs.front().colour, blue);
        EXPECT_EQ (runs.back().text, "--- Done ---\n");
        EXPECT_EQ (runs.back().colour, blue);
        return { runs.begin() + 1, runs.end() - 1 };
    }

    std::string describe (const std::vector<Output>& runs)
    {
        std::string text;

        for (auto& run : runs)
            text += "[" + run.colour.toDisplayString (true).toStdString() + "]" + run.text.toStdString();

        return text;
    }

    std::string describe (std::initializer_list<Output> runs) { return describe (std::vector<Output> (runs)); }

    /** The CPU time this thread has used, in milliseconds. */
    double threadCpuMs()
    {
        timespec now {};
        ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
    }

    struct StoppingCase { const char* what; const char* code; };

    // Scripts that fill the heap with millions of small objects. A collection
    // of such a heap took seconds without a look at the clock, and an
    // allocation refused at the memory cap was retried after up to ten of
    // them: 2.4 s and 7.2 s under a 1 s limit.
    const StoppingCase heapFillingScripts[] = {
        { "unbounded allocation", "var a = []; for (;;) a.push({ x: [1, 2, 3], y: 'text' + a.length });" },
        { "unbounded closures", "var a = []; for (;;) { var n = a.length; a.push(function () { return n; }); }" },
        { "unbounded strings", "var a = []; for (;;) a.push('text' + a.length + 'more text to keep');" },
    };

    /** Runs a script that never ends by itself under the given limit: it must
        stop within the limit and a quarter second, say why and leave the
        panel able to run the next script. */
    void expectStopsWithinItsLimit (const StoppingCase& c, int limitMs)
    {
        SCOPED_TRACE (juce::String (c.what) + " under " + juce::String (limitMs) + " ms");
        JavaScriptEditorComponent panel;
        panel.scriptLimits.timeLimitMs = limitMs;

        // Sized as in a window: at zero width the output pane lays out each
        // character on a line of its own, which costs more than any real panel.
        panel.setSize (900, 600);

        // Under a sanitizer every allocation walks the stack and fills the
        // block, so showing the output a flood leaves costs seconds by
        // itself; there the bound only catches a runaway (the overruns these
        // cases were written for took seconds to a minute in the normal
        // build, which is the one that times the limit).
        const double allowedOverrunMs = wirebank::test::timeScale == 1 ? 250 : 19000;

        // What the run cost the message thread, not the wall clock: on a
        // loaded machine the clock stretches every instruction by the
        // scheduler's share, while work the runtime does past the deadline
        // (natives that never look at the clock, collecting, unwinding,
        // freeing the heap, showing the output) counts here in full.
        const auto started = threadCpuMs();
        const auto startedByTheClock = juce::Time::getMillisecondCounter();
        EXPECT_FALSE (panel.runScriptText (c.code, "script"));
        const auto elapsed = threadCpuMs() - started;
        EXPECT_LT (elapsed, limitMs + allowedOverrunMs)
            << "ms of CPU; by the clock " << juce::Time::getMillisecondCounter() - startedByTheClock << " ms";

        const auto body = bodyOf (panel);
        ASSERT_FALSE (body.empty());
        EXPECT_TRUE (body.back().text.contains ("(stopped: the script ")) << body.back().text;
        EXPECT_EQ (body.back().colour, red);

        panel.clearOutput();
        EXPECT_TRUE (panel.runScriptText ("1+1", "script")) << "the panel stays usable";
    }
}

TEST (ScriptRuntime, RunsScriptsAndShowsTheirOutputInItsColours)
{
    struct Case
    {
        const char* code;
        bool succeeds;
        std::initializer_list<Output> body;
    };

    const Case cases[] = {
        { "", true, {} },
        { "1+1", true, { { "=> 2\n", green } } },
        { "var x = 1;", true, {} },
        { "null", true, { { "=> null\n", green } } },
        { "print('a', 1, true); print()", true, { { "a 1 true\n", grey }, { "\n", grey } } },
        { "console.log('l'); console.error('e', 2)", true, { { "l\n", grey }, { "e 2\n", red } } },
        { "throw new Error('x')", false, { { "Error: Error: x\n", red } } },
        { "missing + 1", false, { { "Error: ReferenceError: identifier 'missing' undefined\n", red } } },
        { "print(", false, { { "Error: SyntaxError: parse error (line 1, end of input)\n", red } } },
        { "print({ toString: function () { throw new Error('boom'); } })", true, { { "Error: boom\n", grey } } },
        { "'ü' + 'ß'", true, { { juce::String::fromUTF8 ("=> üß\n"), green } } },
        // Property tables, arrays and strings that outgrow small blocks move to large ones whole.
        { "var o = {}, a = [], t = ''; for (var i = 0; i < 3000; i++) { o['k' + i] = i; a.push(i); t += 'x'; }"
          " var s = 0; for (var k in o) s += o[k]; s + ' ' + a.reduce(function (x, y) { return x + y; }) + ' ' + t.length",
          true, { { "=> 4498500 4498500 3000\n", green } } },
    };

    for (auto& c : cases)
    {
        JavaScriptEditorComponent panel;
        EXPECT_EQ (panel.runScriptText (juce::String::fromUTF8 (c.code), "script"), c.succeeds) << c.code;
        EXPECT_EQ (describe (bodyOf (panel)), describe (c.body)) << c.code;
    }
}

TEST (ScriptRuntime, EveryRunStartsWithAFreshHeap)
{
    JavaScriptEditorComponent panel;
    ASSERT_TRUE (panel.runScriptText ("var kept = 5; function f() {}", "first"));
    panel.clearOutput();

    ASSERT_TRUE (panel.runScriptText ("typeof kept + ' ' + typeof f", "second"));
    EXPECT_EQ (describe (bodyOf (panel, "second")), describe ({ { "=> undefined undefined\n", green } }));
}

TEST (ScriptRuntime, LimitsEndEndlessAndGreedyScriptsAndThePanelStaysUsable)
{
    struct Case { const char* what; const char* code; const char* errorStart; int timeLimitMs; };

    // The memory hog keeps the default time limit: it is there to meet the
    // memory cap, which a slow machine may take longer than 300 ms to reach.
    const Case cases[] = {
        { "endless loop", "for (;;) {}", "Error: RangeError: execution timeout", 300 },
        { "loop that catches everything", "for (;;) { try { for (;;) {} } catch (e) {} }", "Error: RangeError: execution timeout", 300 },
        { "memory hog", "var s = 'x'; for (;;) s = s + s + 'y';", "Error: Error: alloc failed", ScriptHeap::Limits().timeLimitMs },
    };

    for (auto& c : cases)
    {
        JavaScriptEditorComponent panel;
        panel.scriptLimits.timeLimitMs = c.timeLimitMs;
        panel.scriptLimits.memoryLimitBytes = 32 * 1024 * 1024;

        const auto started = juce::Time::getMillisecondCounter();
        EXPECT_FALSE (panel.runScriptText (c.code, "script")) << c.what;
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u * wirebank::test::timeScale) << c.what;

        const auto body = bodyOf (panel);
        ASSERT_EQ (body.size(), 1u) << c.what;
        EXPECT_TRUE (body[0].text.startsWith (c.errorStart)) << c.what << ": " << body[0].text;
        EXPECT_EQ (body[0].colour, red);

        panel.clearOutput();
        EXPECT_TRUE (panel.runScriptText ("1+1", "script")) << c.what;
    }
}

TEST (ScriptRuntime, EveryScriptStopsWithinItsLimitAndSaysWhy)
{
    // Each ran for a minute or more on the message thread, past a 10 s limit,
    // in natives and output the interrupt between instructions never reached.
    const StoppingCase cases[] = {
        { "endless printing", "for (var i = 0;; i++) print('line ' + i);" },
        { "apply with 100,000 arguments", "var a = []; for (var i = 0; i < 100000; i++) a.push(i); for (;;) print.apply(null, a);" },
        { "JSON of a deep shared structure", "var a = []; for (var i = 0; i < 40; i++) a = [a, a]; JSON.stringify(a);" },
        { "catastrophic regular expression", "/(a+)+b/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!')" },
        { "joining a huge array", "for (;;) new Array(50000000).join('x');" },
        { "errors caught in a loop", "for (;;) { try { JSON.stringify((function f (a, n) { return n ? f ([a, a], n - 1) : a; }) ([], 40)); } catch (e) {} }" },
        // The collector rescanned the whole heap once per few hundred levels
        // of a deep chain, while the script ran and again when its heap was
        // destroyed (74 s under a 10 s limit).
        { "an object chain a million levels deep", "var o={},c=o;for(var i=0;i<1e6;i++){c.x={};c=c.x}JSON.stringify(o)" },
        // apply unpacked 100,000 arguments per call between two looks at the clock (25 s).
        { "a function that calls itself through apply", "function f () { return f.apply (null, new Array (100000)); } f();" },
    };

    for (const auto& c : cases)
        expectStopsWithinItsLimit (c, 1000);

    for (const auto& c : heapFillingScripts)
        expectStopsWithinItsLimit (c, 1000);
}

TEST (ScriptRuntime, ScriptsThatFillTheHeapStopWithinTheDefaultLimit)
{
    // The heap grows to the memory cap here, and so does what one collection
    // of it costs (25.6 s under this limit on a loaded machine).
    for (const auto& c : heapFillingScripts)
        expectStopsWithinItsLimit (c, ScriptHeap::Limits().timeLimitMs);
}

TEST (ScriptRuntime, ManyLinesOfOutputArriveWhole)
{
    JavaScriptEditorComponent panel;
    panel.scriptLimits.timeLimitMs = 2000;

    // Each line used to cost more than the one before it.
    ASSERT_TRUE (panel.runScriptText ("for (var i = 0; i < 5000; i++) print('line ' + i);", "script"));

    const auto body = bodyOf (panel);
    ASSERT_EQ (body.size(), 5000u);
    EXPECT_EQ (body.front().text, "line 0\n");
    EXPECT_EQ (body.back().text, "line 4999\n");
    EXPECT_TRUE (panel.getOutputPane().getText().contains ("line 4998\nline 4999\n"));

    // A flood is cut with a note; the run itself is not stopped by it.
    panel.clearOutput();
    ASSERT_TRUE (panel.runScriptText ("var s = new Array(1000).join('x'); for (var i = 0; i < 5000; i++) print(s);", "script"));
    const auto flooded = bodyOf (panel);
    ASSERT_FALSE (flooded.empty());
    EXPECT_TRUE (flooded.back().text.startsWith ("(Output cut")) << flooded.back().text;
    EXPECT_LE (panel.getOutputPane().getText().getNumBytesAsUTF8(), JavaScriptEditorComponent::maxOutputBytesPerRun + 4096);
}

TEST (ScriptRuntime, TestNativesFailOnlyByThrowing)
{
    struct Case { const char* code; const char* error; };

    const Case cases[] = {
        { "wirebank.test.assert(1 === 1)", nullptr },
        { "wirebank.test.assert(false)", "Error: Error: assertion failed\n" },
        { "wirebank.test.assert(0, 'checked')", "Error: Error: checked\n" },
        { "wirebank.test.assertEquals('a', 'a'); wirebank.test.assertEquals(0, -0)", nullptr },
        { "wirebank.test.assertEquals(1, '1')", "Error: Error: assertEquals failed: expected 1 but got 1\n" },
        { "wirebank.test.assertEquals([], [], 'arrays')", "Error: Error: arrays: expected  but got \n" },
        { "wirebank.test.assertEquals(NaN, NaN)", "Error: Error: assertEquals failed: expected NaN but got NaN\n" },
        { "wirebank.test.assertEquals(null, undefined)", "Error: Error: assertEquals failed: expected undefined but got null\n" },
        { "wirebank.test.assertThrows(function () { throw 1; })", nullptr },
        { "wirebank.test.assertThrows(5)", "Error: TypeError: assertThrows: first argument must be a function\n" },
        { "wirebank.test.assertThrows(function () {})", "Error: Error: assertThrows: function did not throw\n" },
        { "wirebank.test.assertThrows(function () {}, 'must throw')", "Error: Error: must throw\n" },
    };

    for (auto& c : cases)
    {
        JavaScriptEditorComponent panel;
        EXPECT_EQ (panel.runScriptText (c.code, "script"), c.error == nullptr) << c.code;

        const auto body = bodyOf (panel);

        if (c.error == nullptr)
            EXPECT_TRUE (body.empty()) << c.code << describe (body);
        else
            EXPECT_EQ (describe (body), describe ({ { c.error, red } })) << c.code;
    }
}

TEST (ScriptRuntime, RunsFilesByNameAndRefusesFoldersAndMissingFiles)
{
    const juce::TemporaryFile temporary (".js");
    const auto file = temporary.getFile();
    ASSERT_TRUE (file.replaceWithText ("print('from file');\r\n6 * 7\r\n"));

    JavaScriptEditorComponent panel;
    EXPECT_TRUE (panel.runFile (file));
    EXPECT_EQ (describe (bodyOf (panel, file.getFileName())),
               describe ({ { "from file\n", grey }, { "=> 42\n", green } }));

    for (auto& notAFile : { file.getParentDirectory(), file.getSiblingFile ("missing-macro.js") })
    {
        panel.clearOutput();
        EXPECT_FALSE (panel.runFile (notAFile));
        EXPECT_EQ (describe (panel.getOutputRuns()),
                   describe ({ { "Macro file not found: " + notAFile.getFullPathName() + "\n", red } }));
    }
}

TEST (ScriptRuntime, OutputFromAnotherThreadArrivesOnTheMessageThread)
{
    JavaScriptEditorComponent panel;

    std::thread other ([&panel] { panel.appendOutput ("from a worker\n", grey); });
    other.join();

    EXPECT_TRUE (panel.getOutputRuns().empty());
    wirebank::test::runMessageLoopFor (100);

    EXPECT_EQ (describe (panel.getOutputRuns()), describe ({ { "from a worker\n", grey } }));
    EXPECT_TRUE (panel.getOutputPane().getText().contains ("from a worker"));
}

TEST (ScriptRuntime, NoPanelIsCurrentOutsideARun)
{
    JavaScriptEditorComponent panel;
    EXPECT_EQ (JavaScriptEditorComponent::getCurrentEditor(), nullptr);
    EXPECT_TRUE (panel.runScriptText ("1", "script"));
    EXPECT_EQ (JavaScriptEditorComponent::getCurrentEditor(), nullptr);
}
