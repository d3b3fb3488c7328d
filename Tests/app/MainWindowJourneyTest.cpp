#include "Support/ApplicationUnderX.h"
#include "Support/TemporaryHome.h"
#include "MenuBarJourney.h"
#include "XInput.h"

#include "app/QuickstartComponent.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

using namespace xinput;
using namespace menubar;

namespace
{
    /** The panel ids of each docked tab node, in document order (floating windows left out). */
    std::vector<juce::StringArray> dockedTabNodes (const juce::File& layoutFile)
    {
        std::vector<juce::StringArray> nodes;
        const auto layout = juce::parseXML (layoutFile);

        if (layout == nullptr || layout->getFirstChildElement() == nullptr)
            return nodes;

        std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& element)
        {
            if (element.hasTagName ("Tabs"))
            {
                juce::StringArray ids;
                for (auto* panel : element.getChildWithTagNameIterator ("Panel"))
                    ids.add (panel->getStringAttribute ("panelId"));
                nodes.push_back (ids);
            }

            for (auto* child : element.getChildIterator())
                walk (*child);
        };

        if (! layout->getFirstChildElement()->hasTagName ("Floating"))
            walk (*layout->getFirstChildElement());

        return nodes;
    }

    const juce::StringArray* nodeHolding (const std::vector<juce::StringArray>& nodes, const juce::String& id)
    {
        for (auto& node : nodes)
            if (node.contains (id))
                return &node;
        return nullptr;
    }
}

class MainWindowJourney : public TemporaryHomeTest
{
protected:
    MainWindowJourney()
    {
        // Neither the splash nor the quick-start screen: the journey starts at the studio.
        settingsFile().getParentDirectory().createDirectory();
        settingsFile().replaceWithText ("<WirebankSettings showSplashOnStartup=\"0\"/>");
        QuickstartComponent::setShowOnStartup (false);
    }

    juce::File settingsFile() const { return home().getChildFile (".Wirebank/settings.xml"); }
    juce::File layoutFile() const { return home().getChildFile (".Wirebank/layout.xml"); }

    /** Starts the application, lets it settle (the device restore comes 1.5 s
        after start-up), runs the steps, then leaves through File > Exit. */
    template <typename Steps>
    void runOnce (const juce::String& screenshotName, Steps&& steps)
    {
        ApplicationUnderX app;
        ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
        juce::Thread::sleep (2000);

        steps (app);
        app.takeScreenshot ("Wirebank", screenshotName);

        chooseFromMenuBar ("File", lastItem);   // "Exit", through the quit request
        ASSERT_TRUE (waitForExit (app, 15000 * wirebank::test::timeScale)) << "File > Exit did not end the application\n" << app.getOutput();
    }
};

TEST_F (MainWindowJourney, MenusFromTheBarRearrangeThePanelsWhichComeBackAfterRestartsUntilTheLayoutIsReset)
{
    ASSERT_GT (displaySize().getWidth(), 900);

    // A saved arrangement of two columns: "Log" (with the panels that cannot
    // be closed) and "Level Meter"; the script editor and the spectrum are closed.
    layoutFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (layoutFile().replaceWithText ("<Layout><Split orientation=\"horizontal\" sizes=\"200,220\">"
                                               "<Tabs activeIndex=\"0\"><Panel panelId=\"log\"/></Tabs>"
                                               "<Tabs activeIndex=\"0\"><Panel panelId=\"level\"/></Tabs></Split></Layout>"));

    // 1. View > "Show Spektrum" (third from the end) brings the spectrum back
    //    as a tab of the first tab node; Exit saves the arrangement.
    runOnce ("main-journey-1-spectrum.png", [] (ApplicationUnderX&) { chooseFromMenuBar ("View", 3); });

    const auto first = dockedTabNodes (layoutFile());
    ASSERT_EQ (first.size(), 2u) << layoutFile().loadFileAsString();
    EXPECT_TRUE (first[0].contains ("spectrum")) << first[0].joinIntoString (",");
    EXPECT_TRUE (first[0].contains ("log"));
    for (auto* id : { "properties", "editor", "mixer", "tools" })
        EXPECT_TRUE (first[0].contains (id)) << id;
    EXPECT_EQ (first[1], juce::StringArray ("level"));
    EXPECT_EQ (nodeHolding (first, "javascript"), nullptr) << "a closed panel stays closed";
    const auto savedOnce = layoutFile().loadFileAsString();

    // 2. A start without changes finds the panels where they were left.
    runOnce ("main-journey-2-restored.png", [] (ApplicationUnderX&) {});
    EXPECT_EQ (dockedTabNodes (layoutFile()), first) << layoutFile().loadFileAsString() << "\nwas\n" << savedOnce;

    // 3. View > "Reset Dock Layout" (the last item) deletes the file at once,
    //    and the exit does not write it again.
    runOnce ("main-journey-3-reset.png", [this] (ApplicationUnderX&)
    {
        chooseFromMenuBar ("View", lastItem);
        EXPECT_FALSE (layoutFile().exists()) << "the reset deletes the saved layout";
        keys ({ "Return" });   // the information box
    });
    EXPECT_FALSE (layoutFile().exists()) << "the exit wrote the layout again after the reset";

    // 4. The next start shows the built-in arrangement, which its exit saves.
    runOnce ("main-journey-4-built-in.png", [] (ApplicationUnderX&) {});
    const auto builtIn = dockedTabNodes (layoutFile());
    ASSERT_NE (nodeHolding (builtIn, "tools"), nullptr) << layoutFile().loadFileAsString();
    EXPECT_EQ (*nodeHolding (builtIn, "tools"), juce::StringArray ({ "tools", "log", "level", "spectrum" }));
    EXPECT_EQ (*nodeHolding (builtIn, "javascript"), juce::StringArray ("javascript"));
    EXPECT_EQ (*nodeHolding (builtIn, "properties"), juce::StringArray ("properties"));
}
