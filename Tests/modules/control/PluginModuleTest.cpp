/*
 * Checks how a plug-in module keeps its saved state and its plug-in name while no plug-in instance
 * is loaded. State goes in and comes out as Base64 text, and text that doesn't decode leaves the
 * earlier state alone. A name is either refused outright or kept even though loading fails, so the
 * false from selectPlugin() has to be read together with getPluginName().
 */
#include "engine/PluginModule.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
    class PluginModuleTest : public TemporaryHomeTest
    {
    protected:
        PluginModule module { 44100.0, 512 };
    };
}

TEST_F (PluginModuleTest, StateRoundTripsWithoutAnInstance)
{
    const juce::String state = "AAECAwQFBgcICQ==";
    EXPECT_TRUE (module.setPluginState (state));
    EXPECT_EQ (module.getPluginState(), state);

    // What a patch writer stores and a reader restores into a new module.
    PluginModule restored (44100.0, 512);
    EXPECT_TRUE (restored.setPluginState (module.getPluginState()));
    EXPECT_EQ (restored.getPluginState(), state);

    // An empty state is valid input: it succeeds and clears what was stored.
    EXPECT_TRUE (module.setPluginState ({}));
    EXPECT_EQ (module.getPluginState(), "");
}

TEST_F (PluginModuleTest, InvalidBase64IsRefusedAndChangesNothing)
{
    ASSERT_TRUE (module.setPluginState ("AAECAw=="));

    for (const auto* bad : { "AAE*AwQ=", "not base64!", "AAECAw===", "ÄÖÜ" })
    {
        SCOPED_TRACE (bad);
        // The last entry has characters outside ASCII, so the bytes are converted explicitly as
        // UTF-8.
        EXPECT_FALSE (module.setPluginState (juce::String::fromUTF8 (bad)));
        EXPECT_EQ (module.getPluginState(), "AAECAw==");
    }
}

TEST_F (PluginModuleTest, NamesThatCouldLeaveThePluginFolderAreRefused)
{
    // Separators of both kinds and a ".." anywhere in the name are refused, even within "x..y".
    for (const auto* name : { "../secret", "sub/dir", "..", "/etc/passwd", "a\\b", "x..y" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (module.selectPlugin (name));
        EXPECT_EQ (module.getPluginName(), "");
    }
}

TEST_F (PluginModuleTest, APlainNameIsKeptWhetherOrNotItsDescriptionExists)
{
    EXPECT_FALSE (module.selectPlugin ("Missing Plug-in"));
    EXPECT_EQ (module.getPluginName(), "Missing Plug-in");
    EXPECT_EQ (module.instance, nullptr);

    const auto folder = home().getChildFile (".Wirebank/plugins");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("Gain").replaceWithText ("<PLUGIN name=\"Gain\"/>"));
    EXPECT_EQ (PluginModule::getDescriptionFolder(), folder);

    // The description file exists now, but it holds only a name, so no instance comes of it. The
    // name is still kept.
    EXPECT_FALSE (module.selectPlugin ("Gain"));
    EXPECT_EQ (module.getPluginName(), "Gain");
    EXPECT_EQ (module.instance, nullptr);
    EXPECT_EQ (module.currentProgram, 0);
}
