#include "UserJourney.h"
#include "Support/SanitizerBuild.h"

using namespace xinput;
using namespace menubar;
using namespace userjourney;

namespace
{
    /** File > Samples > the example third from the end ("step1_wrk"): the
        sub-menu is the File menu's second item from the end, and the keys
        that open it highlight its first item, from which Up wraps to the last. */
    void chooseStep1Example()
    {
        click (menuTitle ("File"));
        ASSERT_EQ (waitForMenus (1, 5000).size(), 1) << "the File menu did not open";
        keys ({ "Up", "Up", "Right" });
        ASSERT_EQ (waitForMenus (2, 5000).size(), 2) << "the Samples menu did not open";
        keys ({ "Up", "Up", "Up", "Return" });
    }

    /** File > the item at this place from the top (New first, Load second). */
    void chooseFileMenuItem (int place)
    {
        click (menuTitle ("File"));
        ASSERT_EQ (waitForMenus (1, 5000).size(), 1) << "the File menu did not open";
        juce::StringArray walk;
        for (int i = 0; i < place; ++i)
            walk.add ("Down");
        walk.add ("Return");
        keys (walk);
    }
}

TEST_F (UserJourney, APatchReplacedWhileAPluginEditorIsOpenClosesItAndLivesOn)
{
    installSynthesizer();
    addMacro ("var track = wirebank.actions.addInstrumentTrack(\"NB-1\");\n"
              "wirebank.ui.openPlugin(track);\n");

    const auto other = home().getChildFile ("Songs/other.wrk");
    ASSERT_TRUE (other.getParentDirectory().createDirectory());
    ASSERT_TRUE (other.replaceWithText ("<Module name=\"Root\"/>"));

    ApplicationUnderX app;
    ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
    settle (2000);

    // Each time: an instrument track with NB-1 and its editor open, then a
    // patch in its place, OK to losing the track. Each path replaces the
    // patch after a modal loop of its own (the unsaved-changes question, and
    // for Load the file chooser before it), in the same round of the event
    // loop. The editor's descriptors go off the loop in that round unless
    // their going waits for a later one.
    const struct
    {
        const char* path;
        int attempts;
        std::function<void()> replace;
    } cases[] {
        { "File > Samples > an example", 3, [] { chooseStep1Example(); } },
        { "File > New", 1, [] { chooseFileMenuItem (1); } },
        { "File > Load", 1, [this, &app, &other]
          {
              chooseFileMenuItem (2);
              ASSERT_FALSE (app.waitForWindow ("Select file to open", 10000 * wirebank::test::timeScale).isEmpty()) << "no file chooser";
              ASSERT_TRUE (enterPathInChooser (app, "Select file to open", other.getFullPathName(), true)) << "the chooser stayed";
          } },
    };

    for (const auto& c : cases)
    {
        for (int attempt = 1; attempt <= c.attempts; ++attempt)
        {
            SCOPED_TRACE (std::string (c.path) + ", attempt " + std::to_string (attempt));
            chooseFromMenuBar ("Macros", lastItem);
            const auto editorWindow = app.waitForWindow ("NB-1", 90000 * wirebank::test::timeScale);
            ASSERT_FALSE (editorWindow.isEmpty()) << "the NB-1 editor did not open\n" << logFile().loadFileAsString();
            settle (1500);

            // Play with the editor: clicks over its lower half, where the keys are.
            const auto editor = windowBounds (editorWindow);
            for (int k = 1; k <= 3; ++k)
                click ({ editor.getX() + editor.getWidth() * k / 4, editor.getBottom() - 30 });

            c.replace();
            ASSERT_FALSE (app.waitForWindow ("Hey!", 5000 * wirebank::test::timeScale).isEmpty()) << "no unsaved-changes question";
            keys ({ "Return" });

            settle (3000);
            ASSERT_TRUE (app.isRunning()) << "the application died\n" << app.getOutput()
                                          << logFile().loadFileAsString().getLastCharacters (3000) << crashReportTexts();
            EXPECT_TRUE (app.waitForWindow ("NB-1", 1000).isEmpty()) << "the editor of a plug-in that went stays open";
        }
    }

    EXPECT_TRUE (crashReports().isEmpty()) << crashReportTexts();
    app.takeScreenshot ("Wirebank", "user-journey-replaced-after-editor.png");
}
