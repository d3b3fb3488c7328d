#pragma once

#include "PQ1AudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace PQ1
{
    /** One of PQ-1's 16 pad buttons: a click plays the pad with a velocity
        from the click's height and selects it; a double-click, the context
        menu (right button or control-click) or a dropped audio file loads a
        sample. It shows the pad's number, note, name, waveform and file name
        and flashes on hits. Message thread. */
    class DrumPadComponent : public juce::Component,
                             public juce::FileDragAndDropTarget
    {
    public:
        DrumPadComponent (PQ1AudioProcessor&, int index);
        ~DrumPadComponent() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        bool isInterestedInFileDrag (const juce::StringArray&) override;
        void fileDragEnter (const juce::StringArray&, int, int) override;
        void fileDragExit (const juce::StringArray&) override;
        void filesDropped (const juce::StringArray&, int, int) override;

        void showContextMenu();
        void chooseSampleFile();
        /** What a context-menu item does (ids 1 load, 2 clear, 3 show in the file manager). */
        void contextMenuChosen (int itemId);
        /** Stops the pad's voices and loads the file; true when it loaded. */
        bool loadSample (const juce::File&);
        /** The velocity of a click at height y of the button. */
        float velocityForClickAt (float y) const;

        static bool isAudioFile (const juce::String& path);
        /** (Re)starts the 22 ms flash decay. */
        void startTimerHz (int hz);
        void decayFlash();

        bool isLoaded() const;

        std::function<void (int)> onClicked, onDoubleClicked, onSampleLoaded, onSampleCleared;

        PQ1AudioProcessor& processor;
        const int index;
        bool selected = false, dragHover = false;
        float flash = 0.0f;
        std::unique_ptr<juce::FileChooser> sampleChooser;
        std::unique_ptr<juce::Timer> decayTimer;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumPadComponent)
    };
}
