#include "ProjectFilesFixture.h"

#include "Support/AudioManagerOnJack.h"

#include "engine/AudioIn.h"
#include "engine/RoutingModule.h"

#include <vector>

namespace
{
/** The project files' fixture on a real device, whose ports name the device
    modules the patch editor adds. */
class ProjectFilesOnDevice : public ProjectFiles
{
protected:
    explicit ProjectFilesOnDevice (int inputs = 2) : numInputs (inputs), device (inputs) {}
    ~ProjectFilesOnDevice() override { project.getUndoManager()->clearUndoHistory(); }

    void SetUp() override { device.open (numInputs, 2); }

    /** The names of the root level's device modules, in patch order. */
    juce::StringArray deviceModuleNames() const
    {
        juce::StringArray names;

        for (auto* module : *editor.root->modules)
            if (dynamic_cast<RoutingModule*> (module) != nullptr)
                names.add (module->getName());

        return names;
    }

    /** The root-level audio inputs, in patch order. */
    std::vector<AudioIn*> audioInputs() const
    {
        std::vector<AudioIn*> inputs;

        for (auto* module : *editor.root->modules)
            if (auto* input = dynamic_cast<AudioIn*> (module))
                inputs.push_back (input);

        return inputs;
    }

    /** The device channel each root-level audio input carries, in patch order. */
    std::vector<int> selectedInputs() const
    {
        std::vector<int> channels;

        for (auto* input : audioInputs())
            channels.push_back (input->getSelectedAudioInput());

        return channels;
    }

    const int numInputs;
    wirebank::test::AudioManagerOnJack device;
};

/** A device with room for a stereo audio track's two inputs: the patch editor
    gives each input module two of the device's channels. */
class ProjectFilesOnFourInputs : public ProjectFilesOnDevice
{
protected:
    ProjectFilesOnFourInputs() : ProjectFilesOnDevice (4) {}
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

TEST_F (ProjectFilesOnFourInputs, AStereoTracksSecondInputComesBackAfterReopen)
{
    ASSERT_NE (addTrack (AddTrackAction::Audio), nullptr);
    ASSERT_EQ (selectedInputs(), std::vector<int> ({ 0, 1 }));

    const auto target = folder.getChildFile ("song.wrk");
    ASSERT_TRUE (ProjectSaver::save (editor, target).wasOk());
    const auto saved = target.loadFileAsString();
    const auto savedFiles = files();
    const auto channels = audioInputs().back()->inputNames.size();

    ASSERT_TRUE (editor.openFile (target).wasOk());
    EXPECT_EQ (selectedInputs(), std::vector<int> ({ 0, 1 })) << "the right channel records the second input";
    ASSERT_TRUE (ProjectSaver::save (editor, target).wasOk());
    expectSameFiles (savedFiles, files());
    ASSERT_TRUE (saved.contains ("selectedInput=\"1\""));

    // A file from before the inputs were kept, and files with inputs this
    // device cannot give: each input the file names no usable channel for
    // carries the first one, as a new module does.
    const auto withSecondInput = [&] (const juce::String& attribute)
    {
        return saved.replace ("selectedInput=\"0\"", {}).replace ("selectedInput=\"1\"", attribute);
    };

    struct Case { const char* name; juce::String patch; int second; };
    const Case cases[] = {
        { "no attribute", withSecondInput ({}), 0 },
        { "negative", withSecondInput ("selectedInput=\"-1\""), 0 },
        { "past the device's inputs", withSecondInput ("selectedInput=\"" + juce::String (channels) + "\""), 0 },
        { "huge", withSecondInput ("selectedInput=\"99999999999999999999\""), 0 },
        { "not a number", withSecondInput ("selectedInput=\"right\""), 0 },
        { "the second input", withSecondInput ("selectedInput=\"1\""), 1 },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (target.replaceWithText (c.patch, false, false, "\n")) << c.name;
        ASSERT_TRUE (editor.openFile (target).wasOk()) << c.name;
        EXPECT_EQ (selectedInputs(), std::vector<int> ({ 0, c.second })) << c.name;
    }
}
