/*
 * Checks how the dock tree is built, simplified, resized, maximised, saved and restored, on docks
 * without a real window. Most tests compare describe(), which writes each split as its orientation
 * and sizes and each tab node as its active index and panel ids. Restoring places panels that have
 * already been added, matched by id, so a test adds its panels before it restores. The last two
 * tests go through DockLayoutStore and a real file in a temporary home.
 */
#include "app/docking/DockLayoutStore.h"

#include "DockTestSupport.h"
#include "Support/TemporaryHome.h"

using namespace docktest;

TEST (DockLayout, PanelsArePlacedByTheirSide)
{
    struct Case { const char* description; std::vector<std::pair<const char*, DockSide>> panels; const char* expected; };
    // The dock is 1000 x 600 and a splitter takes 4 pixels. Beside 1000, a new 220 is scaled into
    // 996, giving 816 and 180; beside 600 it is scaled into 596, giving 436 and 160.
    const Case cases[] = {
        { "first panel, any side: the root's only tab node", { { "a", right } }, "Split(h:1000)[Tabs(0:a)]" },
        { "centre joins the first tab node and becomes active", { { "a", left }, { "b", centre } }, "Split(h:1000)[Tabs(1:a,b)]" },
        // New nodes come with 220 pixels beside the laid-out sizes, which the layout then rescales.
        { "right appends a node of 220 beside the first", { { "a", none }, { "b", right } }, "Split(h:816,180)[Tabs(0:a) Tabs(0:b)]" },
        { "left puts it first", { { "a", none }, { "b", left } }, "Split(h:180,816)[Tabs(0:b) Tabs(0:a)]" },
        { "top of a horizontal root with two children wraps them",
          { { "a", none }, { "b", right }, { "c", top } }, "Split(v:160,436)[Tabs(0:c) Split(h:816,180)[Tabs(0:a) Tabs(0:b)]]" },
        { "bottom of a one-child root just turns it", { { "a", none }, { "b", bottom } }, "Split(v:436,160)[Tabs(0:a) Tabs(0:b)]" },
    };

    for (const auto& c : cases)
    {
        Dock dock;

        // The order counts: each side is applied to the tree the earlier panels left, so the same
        // side can add a node or wrap the root.
        for (const auto& [id, side] : c.panels)
            ASSERT_NE (dock.add (id, side), nullptr) << c.description;

        EXPECT_EQ (dock.describe(), c.expected) << c.description;
    }
}

TEST (DockLayout, ASecondPanelWithATakenIdIsRefused)
{
    Dock dock;
    dock.add ("a");
    const auto before = dock.describe();

    // The side differs from the first call's, so a refusal that still moved the existing panel
    // would show in describe().
    EXPECT_EQ (dock.add ("a", right), nullptr);
    EXPECT_EQ (dock.manager.getNumPanels(), 1);
    EXPECT_EQ (dock.describe(), before);
}

TEST (DockLayout, ClosingKeepsTheTreeSimpleAndTheActiveTabSensible)
{
    Dock dock;
    auto* a = dock.add ("a");
    auto* b = dock.add ("b");
    auto* c = dock.add ("c");
    // With b active at index 1, closing it leaves the index alone and c slides into it. Closing c
    // then puts 1 past the end, so it drops to 0.
    dock.manager.findTabNodeOf (a)->setActiveIndex (1);

    dock.manager.closePanel (b);
    EXPECT_EQ (dock.describe(), "Split(h:1000)[Tabs(1:a,c)]") << "the next tab becomes active";

    dock.manager.closePanel (c);
    EXPECT_EQ (dock.describe(), "Split(h:1000)[Tabs(0:a)]") << "closing the active last tab activates the new last";

    // A non-root split node left with one child gives its place to that child.
    auto* d = dock.add ("d", right);
    // The new panel e is first placed by add and then moved below d, which turns d's place in the
    // root into a vertical split.
    dock.manager.dockPanel (dock.add ("e"), dock.manager.findTabNodeOf (d), bottom);
    ASSERT_EQ (dock.describe(), "Split(h:844,152)[Tabs(0:a) Split(v:298,298)[Tabs(0:d) Tabs(0:e)]]");

    bool closed = false;
    d->onClose = [&closed] { closed = true; };
    dock.manager.closePanel (d);
    EXPECT_TRUE (closed);
    // The tab node of e takes over the inner split's slot with its width of 152, so a keeps its
    // 844.
    EXPECT_EQ (dock.describe(), "Split(h:844,152)[Tabs(0:a) Tabs(0:e)]");
}

TEST (DockLayout, SplitNodesShareTheirExtentAndRefuseSmallNeighbours)
{
    Dock dock (1000, 600);
    DockSplitNode split (dock.manager, DockSplitNode::horizontal);
    split.insertChild (std::make_unique<DockTabNode> (dock.manager), 100, -1);
    split.insertChild (std::make_unique<DockTabNode> (dock.manager), 100, -1);

    split.setSize (100, 50);
    // 100 less the 4-pixel splitter is shared as 48 each, and the second child starts at 48 + 4.
    EXPECT_EQ (split.getSizes(), std::vector<int> ({ 48, 48 }));
    EXPECT_EQ (split.getChild (1)->getX(), 52);

    split.setSize (60, 50);
    // An even share of 56 would be 28 each. Layout stops at 40, so the children need 84 pixels in
    // a node of 60.
    EXPECT_EQ (split.getSizes(), std::vector<int> ({ 40, 40 })) << "the minimum wins and overflows";

    split.setSize (184, 50);
    ASSERT_EQ (split.getSizes(), std::vector<int> ({ 90, 90 }));
    split.moveSplitter (0, 10);
    EXPECT_EQ (split.getSizes(), std::vector<int> ({ 100, 80 }));
    // This would make 130 and 50. A move that takes a neighbour below 60 is dropped whole rather
    // than shortened, and that limit is higher than the 40 layout allows.
    split.moveSplitter (0, 30);
    EXPECT_EQ (split.getSizes(), std::vector<int> ({ 100, 80 })) << "50 would be below 60";
    split.moveSplitter (1, 5);
    EXPECT_EQ (split.getSizes(), std::vector<int> ({ 100, 80 })) << "no splitter after the last child";
}

TEST (DockLayout, TheLayoutSurvivesASaveAndRestore)
{
    Dock first;
    first.add ("a");
    auto* b = first.add ("b", right);
    first.add ("c", bottom);
    first.manager.dockPanel (first.add ("d"), first.manager.findTabNodeOf (b), centre);
    const auto saved = first.manager.saveLayout();

    Dock second;
    // Another order and no sides, so a match with the first dock can only come from the saved
    // tree.
    for (auto* id : { "d", "c", "b", "a" })
        second.add (id);

    ASSERT_TRUE (second.manager.restoreLayout (saved));
    EXPECT_EQ (second.describe(), first.describe());
}

TEST (DockLayout, RestoringFollowsTheFileAndSkipsWhatItCannotPlace)
{
    struct Case { const char* description; const char* xml; const char* expected; int panelsLeft; };
    // Sizes in the file act as proportions: a lone 300 grows to 1000, and 1,1 becomes 498 each.
    // Closable panels the file doesn't name are closed, which is why panelsLeft can be below the
    // three added, while "fixed" stays in every case.
    const Case cases[] = {
        { "no docked panel: closable ones close, the fixed one joins a new tab node",
          "<Layout><Split orientation=\"horizontal\" sizes=\"\"/><Floating/></Layout>", "Split(h:1000)[Tabs(0:fixed)]", 1 },
        { "an active index beyond the panels selects the last",
          "<Layout><Split sizes=\"300\"><Tabs activeIndex=\"9\"><Panel panelId=\"a\"/><Panel panelId=\"b\"/>"
          "<Panel panelId=\"fixed\"/></Tabs></Split></Layout>",
          "Split(h:1000)[Tabs(2:a,b,fixed)]", 3 },
        { "a first child Tabs becomes the root's only child",
          "<Layout><Tabs activeIndex=\"0\"><Panel panelId=\"b\"/><Panel panelId=\"fixed\"/></Tabs></Layout>",
          "Split(h:1000)[Tabs(0:b,fixed)]", 2 },
        { "a panel named twice is placed once",
          "<Layout><Split sizes=\"1,1\"><Tabs activeIndex=\"0\"><Panel panelId=\"a\"/><Panel panelId=\"a\"/></Tabs>"
          "<Tabs activeIndex=\"0\"><Panel panelId=\"a\"/><Panel panelId=\"fixed\"/></Tabs></Split></Layout>",
          "Split(h:498,498)[Tabs(0:a) Tabs(0:fixed)]", 2 },
        { "unknown ids and element types, sizes that are not numbers, no active index",
          "<Layout><Split orientation=\"diagonal\" sizes=\"abc, -5,x\"><Tabs><Panel panelId=\"zz\"/><Other/><Panel panelId=\"a\"/></Tabs>"
          "<Window/><Tabs><Panel panelId=\"fixed\"/></Tabs></Split></Layout>",
          "Split(h:498,498)[Tabs(-1:a) Tabs(-1:fixed)]", 2 },
        { "a floating window whose panels are gone is not made",
          "<Layout><Split sizes=\"5\"><Tabs activeIndex=\"0\"><Panel panelId=\"fixed\"/></Tabs></Split>"
          "<Floating><Window x=\"5\"><Tabs><Panel panelId=\"gone\"/></Tabs></Window></Floating></Layout>",
          "Split(h:1000)[Tabs(0:fixed)]", 1 },
    };

    for (const auto& c : cases)
    {
        Dock dock;
        dock.add ("a");
        dock.add ("b");
        dock.add ("fixed")->setClosable (false);

        const auto xml = juce::parseXML (c.xml);
        ASSERT_NE (xml, nullptr) << c.description;
        // A layout with unusable parts still counts as restored: what can't be placed is skipped
        // and the result stays true.
        ASSERT_TRUE (dock.manager.restoreLayout (juce::ValueTree::fromXml (*xml))) << c.description;

        EXPECT_EQ (dock.describe(), c.expected) << c.description;
        EXPECT_EQ (dock.manager.getNumPanels(), c.panelsLeft) << c.description;
        EXPECT_EQ (dock.manager.getNumFloatingWindows(), 0) << c.description;
    }
}

TEST (DockLayout, DoubleClickMaximisesAndAnyFurtherOneOnlyRestores)
{
    Dock dock;
    auto* a = dock.add ("a");
    auto* b = dock.add ("b", right);
    const auto before = dock.describe();
    auto* nodeA = dock.manager.findTabNodeOf (a);
    auto* nodeB = dock.manager.findTabNodeOf (b);

    dock.manager.toggleMaximised (nodeA);
    EXPECT_EQ (dock.manager.getMaximizedNode(), nodeA);
    EXPECT_EQ (nodeA->getBounds(), dock.manager.getLocalBounds());
    EXPECT_FALSE (dock.manager.getRoot().isVisible());

    // The state has to end before another node can be maximised, so nodeB needs a second call.
    // That call uses the same pointer, as restoring keeps the nodes.
    dock.manager.toggleMaximised (nodeB);
    EXPECT_EQ (dock.manager.getMaximizedNode(), nullptr) << "another node's double click only ends the state";
    EXPECT_EQ (dock.describe(), before);

    dock.manager.toggleMaximised (nodeB);
    // describe() runs before the check for a null node on purpose, since it is what ends the state
    // that the toggle began.
    EXPECT_EQ (dock.describe(), before) << "saving ends the maximised state first";
    EXPECT_EQ (dock.manager.getMaximizedNode(), nullptr);
}

using DockLayoutFile = TemporaryHomeTest;

TEST_F (DockLayoutFile, DamagedOrHostileFilesLeaveTheBuiltInArrangement)
{
    const auto file = home().getChildFile ("layout.xml");
    DockLayoutStore store (file);

    struct Case { const char* description; juce::String text; };
    // The first and third texts are broken XML. The other two are well formed but have no Layout
    // element at their root.
    const Case cases[] = {
        { "cut off", "<Layout><Split sizes=\"1\"><Tabs><Panel panelId=\"b\"/></Tabs></Split" },
        { "another document", "<Settings/>" },
        { "not XML at all", "\x01\x02garbage" },
        { "nested beyond any layout", juce::String::repeatedString ("<Split>", 5000) + juce::String::repeatedString ("</Split>", 5000) },
    };

    for (const auto& c : cases)
    {
        Dock dock;
        dock.add ("a");
        dock.add ("b", right);
        // The cut-off text names only b, so a restore that applied part of it would disturb a and
        // differ from this.
        const auto before = dock.describe();

        ASSERT_TRUE (file.replaceWithText (c.text));
        EXPECT_FALSE (store.restore (dock.manager)) << c.description;
        EXPECT_EQ (dock.describe(), before) << c.description;
    }

    file.deleteFile();
    Dock dock;
    dock.add ("a");
    EXPECT_FALSE (store.restore (dock.manager)) << "no file";
}

TEST_F (DockLayoutFile, AfterAResetTheLayoutIsNotWrittenBack)
{
    const auto file = home().getChildFile ("layout.xml");
    DockLayoutStore store (file);
    Dock dock;
    dock.add ("a");
    dock.add ("b", bottom);

    ASSERT_TRUE (store.save (dock.manager));
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Layout");
    // The docked tree comes first and Floating second, written even though no window floats here.
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "Floating");

    Dock restored;
    restored.add ("b");
    restored.add ("a");
    ASSERT_TRUE (store.restore (restored.manager));
    EXPECT_EQ (restored.describe(), dock.describe());

    // Besides deleting the file, a reset makes this store refuse later saves. Without that, the
    // next save would bring back the arrangement the user had just dropped.
    store.reset();
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (store.save (dock.manager));
    EXPECT_FALSE (file.exists()) << "the next start keeps the built-in arrangement";
}
