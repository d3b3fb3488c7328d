#include "ProjectFilesFixture.h"

#include "Support/AudioManagerOnJack.h"

#include "engine/RoutingModule.h"

namespace
{
/** The project files' fixture on a real device, whose ports name the device
    modules the patch editor adds. */
class ProjectFilesOnDevice : public ProjectFiles
{
protected:
    ~ProjectFilesOnDevice() override { project.getUndoManager()->clearUndoHistory(); }

    void SetUp() override { device.open (2, 2); }

    /** The names of the root level's device modules, in patch order. */
    juce::StringArray deviceModuleNames() const
    {
        juce::StringArray names;

        for (auto* module : *editor.root->modules)
            if (dynamic_cast<RoutingModule*> (module) != nullptr)
                names.add (module->getName());

        return names;
    }

    wirebank::test::AudioManagerOnJack device;
};
} // namespace

TEST_F (ProjectFilesOnDevice, DeviceModulesNamedAfterTheirChannelsComeBackByteForByte)
{
    ASSERT_NE (addTrack (AddTrackAction::Audio), nullptr);
    ASSERT_NE (addTrack (AddTrackAction::Midi), nullptr);
    const auto names = deviceModuleNames();
    ASSERT_TRUE (names.contains ("capture_1") && names.contains ("playback_1")) << names.joinIntoString (", ");

    const auto target = folder.getChildFile ("song.wrk");
    ASSERT_TRUE (ProjectSaver::save (editor, target).wasOk());
    const auto saved = files();

    ASSERT_TRUE (editor.openFile (target).wasOk());
    EXPECT_EQ (deviceModuleNames().joinIntoString (", "), names.joinIntoString (", "));
    ASSERT_TRUE (ProjectSaver::save (editor, target).wasOk());
    expectSameFiles (saved, files());
}
