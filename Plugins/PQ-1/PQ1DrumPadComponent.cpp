/*
 * Turns mouse clicks, menu choices and dropped files into calls on the processor and engine, and
 * draws the result. A click goes to requestPadHit and lights the button at once, without waiting
 * for the audio thread. Both the file chooser and a drop end in loadSample, which stops the pad's
 * voices before it loads and then tells the owner through a callback. The flash level is shared by
 * clicks, the editor's poll and the decay timer: the first two raise it, the timer lets it fall.
 * Sample data is read afresh from the engine at each paint.
 */
#include "PQ1DrumPadComponent.h"

#include "PQ1EditorTexts.h"
#include "PQ1Painters.h"

namespace PQ1
{
    namespace
    {

        // Passes its ticks to the button it refers to. The button owns it, so the reference holds
        // as long as the timer does.
        class DecayTimer : public juce::Timer
        {
        public:
            explicit DecayTimer (DrumPadComponent& padButton) : button (padButton) {}
            void timerCallback() override { button.decayFlash(); }

        private:
            DrumPadComponent& button;
        };
    }

    DrumPadComponent::DrumPadComponent (PQ1AudioProcessor& owner, int padIndex)
        : processor (owner), index (padIndex)
    {
    }

    DrumPadComponent::~DrumPadComponent()
    {
        // The timer refers to this button and the chooser's callback captures it, so both are
        // dropped before the rest of the button goes.
        decayTimer.reset();
        sampleChooser.reset();
    }

    bool DrumPadComponent::isLoaded() const
    {
        return juce::isPositiveAndBelow (index, 16) && processor.engine.getPadView (index).loaded;
    }

    // The higher the click, the harder the hit: 1.0 at the top edge, 0.7 in the middle, 0.4 at the
    // bottom. The jmax avoids a division by zero for a button without height.
    float DrumPadComponent::velocityForClickAt (float y) const
    {
        return juce::jlimit (0.2f, 1.0f, 1.0f - 0.6f * (y / (float) juce::jmax (1, getHeight())));
    }

    void DrumPadComponent::mouseDown (const juce::MouseEvent& event)
    {
        // The control key opens the menu too: JUCE's Linux popup test knows only the right button.
        if (event.mods.isPopupMenu() || event.mods.isCtrlDown())
        {
            // Opening the menu neither selects nor plays the pad.
            showContextMenu();
            return;
        }

        // Selection comes before the hit, so the other views already show this pad when the
        // editor's poll notices it.
        if (onClicked)
            onClicked (index);

        const auto velocity = velocityForClickAt ((float) event.y);
        processor.requestPadHit (index, juce::jmax (velocity, 0.05f));

        // A soft click starts with a dimmer flash: one at the bottom edge begins at 0.4.
        flash = velocity;
        startTimerHz (1000 / 22);
        repaint();
    }

    // Both presses have gone through mouseDown as well, so a double-click with the left button
    // also selects and plays the pad.
    void DrumPadComponent::mouseDoubleClick (const juce::MouseEvent&)
    {
        if (onDoubleClicked)
            onDoubleClicked (index);
        chooseSampleFile();
    }

    // The rate passed in isn't used; the period is fixed at 22 ms. The timer is made on first use
    // and then kept, and starting it while it runs just begins a new period.
    void DrumPadComponent::startTimerHz (int)
    {
        if (decayTimer == nullptr)
            decayTimer = std::make_unique<DecayTimer> (*this);
        decayTimer->startTimer (22);
    }

    // Takes 15 % off the flash at each tick. From 1.0 it needs 29 ticks, about 0.64 seconds, to
    // fall below 0.01.
    void DrumPadComponent::decayFlash()
    {
        flash *= 0.85f;
        if (flash < 0.01f)
        {
            // Multiplying alone would take very long to reach zero, so the small rest is cut off
            // and the timer stops until the next hit.
            flash = 0.0f;
            if (decayTimer != nullptr)
                decayTimer->stopTimer();
        }
        repaint();
    }

    void DrumPadComponent::showContextMenu()
    {
        // Taken when the menu opens; clearing and showing the file are greyed out for an empty
        // pad.
        const auto loaded = isLoaded();
        juce::PopupMenu menu;
        menu.addItem (1, "Load sample...");
        menu.addItem (2, "Clear pad", loaded);
        menu.addSeparator();
        menu.addItem (3, "Show in File Manager", loaded);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                            [safeThis = juce::Component::SafePointer<DrumPadComponent> (this)] (int result)
                            {
                                // The menu is asynchronous, so the button may be deleted while it
                                // is open. The SafePointer is null then and the choice is dropped.
                                if (safeThis != nullptr)
                                    safeThis->contextMenuChosen (result);
                            });
    }

    // A menu closed without a choice reports 0, which matches no branch.
    void DrumPadComponent::contextMenuChosen (int itemId)
    {
        if (itemId == 1)
            chooseSampleFile();
        else if (itemId == 2 && juce::isPositiveAndBelow (index, 16))
        {
            // Voices are stopped before their sample is taken away, the same order as in
            // loadSample.
            processor.engine.stopPad (index);
            processor.engine.clearPadSample (index);
            if (onSampleCleared)
                onSampleCleared (index);
            repaint();
        }
        else if (itemId == 3 && juce::isPositiveAndBelow (index, 16))
        {
            // The path comes from a kit: it goes to xdg-open as one argument, never through a shell.
            const juce::File file (processor.engine.getPadView (index).filePath);
            // Nothing is launched unless the file still exists; it may have been moved since the
            // kit was saved.
            if (juce::File::isAbsolutePath (file.getFullPathName()) && file.existsAsFile())
            {
                // What opens is the folder that holds the sample. Flags of 0 mean that no output
                // is captured, and the opener can leave scope at once because destroying a
                // ChildProcess doesn't end the process.
                juce::ChildProcess opener;
                opener.start (juce::StringArray { "xdg-open", file.getParentDirectory().getFullPathName() }, 0);
            }
        }
    }

    void DrumPadComponent::chooseSampleFile()
    {
        // The dialog is asynchronous, so the chooser must outlive this call and is kept as a
        // member. Choosing again replaces the earlier one.
        sampleChooser = std::make_unique<juce::FileChooser> (
            juce::String ("Choose audio sample for ") + getDefaultSlot (index).longName,
            juce::File::getSpecialLocation (juce::File::userMusicDirectory), EditorTexts::sampleFilePatterns, true, false, this);
        sampleChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                    [this] (const juce::FileChooser& chooser)
                                    {
                                        // A cancelled dialog gives an empty File, which fails
                                        // existsAsFile, so the pad stays as it was.
                                        const auto result = chooser.getResult();
                                        if (result.existsAsFile() && loadSample (result))
                                            repaint();
                                    });
    }

    // The voices are stopped before the load is tried, so a file that fails to load still silences
    // the pad. onSampleLoaded is called after a success only.
    bool DrumPadComponent::loadSample (const juce::File& file)
    {
        if (! juce::isPositiveAndBelow (index, 16))
            return false;
        processor.engine.stopPad (index);
        if (! processor.engine.loadPadSample (index, file))
            return false;
        if (onSampleLoaded)
            onSampleLoaded (index);
        return true;
    }

    // Looks at the extension alone, in lower case, so "Kick.WAV" passes. Whether the content can
    // be decoded shows when loadSample runs.
    bool DrumPadComponent::isAudioFile (const juce::String& path)
    {
        const auto extension = juce::File::createFileWithoutCheckingPath (path).getFileExtension().toLowerCase();
        return juce::StringArray { ".wav", ".aif", ".aiff", ".flac", ".ogg", ".mp3" }.contains (extension);
    }

    // One audio file among those dragged is enough; filesDropped picks it out.
    bool DrumPadComponent::isInterestedInFileDrag (const juce::StringArray& files)
    {
        for (const auto& path : files)
            if (isAudioFile (path))
                return true;
        return false;
    }

    void DrumPadComponent::fileDragEnter (const juce::StringArray&, int, int)
    {
        dragHover = true;
        repaint();
    }

    void DrumPadComponent::fileDragExit (const juce::StringArray&)
    {
        dragHover = false;
        repaint();
    }

    void DrumPadComponent::filesDropped (const juce::StringArray& files, int, int)
    {
        // A drop ends the hover too, so the mark is cleared here as well as in fileDragExit.
        dragHover = false;
        for (const auto& path : files)
            if (isAudioFile (path))
            {
                loadSample (juce::File::createFileWithoutCheckingPath (path));
                // A pad holds one sample, so the first audio file ends the search, even if it
                // fails to load: of "notes.txt", "a.wav" and "b.wav", just "a.wav" is tried.
                break;
            }
        repaint();
    }

    // Paints from back to front: panel, outline, flash, drag mark, texts, waveform and light.
    // Sizes come from r, the button less 3 pixels on each side, and are limited so that a very
    // small button gives empty boxes.
    void DrumPadComponent::paint (juce::Graphics& g)
    {
        const auto width = (float) getWidth(), height = (float) getHeight();
        const auto r = juce::Rectangle<float> (3.0f, 3.0f, juce::jmax (0.0f, width - 6.0f), juce::jmax (0.0f, height - 6.0f));
        const auto rw = juce::roundToInt (r.getWidth()), rh = juce::roundToInt (r.getHeight());
        const auto view = processor.engine.getPadView (index);
        const auto loaded = view.loaded;
        const auto& slot = getDefaultSlot (index);
        const auto colour = juce::Colour (slot.colour);
        const auto& pad = processor.engine.pads[(size_t) juce::jlimit (0, 15, index)];
        // The button's rectangle moved in by the same distance on all sides, never with a negative
        // size.
        const auto inset = [width, height] (float by) { return juce::Rectangle<float> (by, by, juce::jmax (0.0f, width - 2 * by), juce::jmax (0.0f, height - 2 * by)); };

        drawVelourPanel (g, r, 10.0f, juce::Colour (loaded ? 0xff232a35 : 0xff1a1f28),
                         juce::Colour (loaded ? 0xff10141c : 0xff0c0f15), juce::Colour (0xff343d4b));

        if (selected)
        {
            // Selection is two outlines, a strong one 4 pixels in and a faint one near the edge.
            g.setColour (colour.withAlpha ((juce::uint8) 0xd9));
            g.drawRoundedRectangle (inset (4.0f), 10.0f, 2.0f);
            g.setColour (colour.withAlpha ((juce::uint8) 0x2e));
            g.drawRoundedRectangle (inset (1.0f), 12.0f, 2.0f);
        }
        else
        {
            g.setColour (colour.withAlpha ((juce::uint8) (loaded ? 0x59 : 0x2e)));
            g.drawRoundedRectangle (inset (4.0f), 10.0f, 1.0f);
        }

        if (flash > 0.001f)
        {
            // The flash is strongest in the middle and fades to nothing towards the corner.
            g.setGradientFill (juce::ColourGradient (colour.withAlpha (flash * 0.45f), r.getCentreX(), r.getCentreY(),
                                                     colour.withAlpha (0.0f), width - 3.0f, height - 3.0f, true));
            g.fillRoundedRectangle (r, 10.0f);
        }

        if (dragHover)
        {
            g.setColour (juce::Colour (0x8c4d9eff));
            g.drawRoundedRectangle (inset (4.0f), 10.0f, 2.0f);
        }

        g.setColour (juce::Colour (0xff67738a));
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        const auto lineWidth = juce::jmax (0, rw - 16), lineHeight = juce::jlimit (0, 12, rh - 12);
        g.drawText (EditorTexts::padNumber (index), 11, 9, juce::jmin (lineWidth, 24), lineHeight, juce::Justification::topLeft, false);
        const auto noteWidth = juce::jmin (lineWidth, 40);
        // The note ends where the top line ends: with a button 150 wide, lineWidth is 128 and the
        // box runs from x = 99 to 139.
        g.drawText (EditorTexts::noteName (EditorTexts::triggerNote (pad, index)), 11 + lineWidth - noteWidth, 9, noteWidth, lineHeight,
                    juce::Justification::topRight, false);

        const auto nameTop = juce::jmin (rh, 18), rest = rh - nameTop;
        g.setColour (colour.withAlpha (loaded ? 1.0f : 0.55f));
        g.setFont (juce::Font (15.0f, juce::Font::bold));
        g.drawText (slot.shortName, 3, 3 + nameTop, rw, rest - juce::jmin (rest, 50), juce::Justification::centred, false);

        // Leaves 40 pixels above the strip for number and name and 16 below for the file name.
        // With a button 120 high, u is 98 and v is 58, so the strip runs from y = 51 to 93.
        const auto u = r.getHeight() - 16.0f, v = u - juce::jmin (u, 40.0f);
        const auto strip = juce::Rectangle<float> (11.0f, 11.0f + juce::jmin (u, 40.0f), juce::jmax (0.0f, r.getWidth() - 16.0f),
                                                   juce::jmax (0.0f, v - juce::jmin (v, 16.0f)));
        if (loaded)
            drawWaveformPath (g, strip, view.overviewMin, view.overviewMax, colour, colour.withAlpha ((juce::uint8) 0xf2));
        else
        {
            g.setColour (juce::Colour (0xff394251));
            g.drawLine (strip.getX(), strip.getCentreY(), strip.getRight(), strip.getCentreY(), 1.0f);
            g.setColour (juce::Colour (0xff596780));
            g.setFont (juce::Font (10.0f, juce::Font::plain));
            g.drawText ("drop sample", strip.toNearestInt(), juce::Justification::centred, false);
        }

        if (view.displayName.isNotEmpty())
        {
            g.setColour (juce::Colour (0xffc8d3e6));
            g.setFont (juce::Font (10.0f, juce::Font::plain));
            const auto boxHeight = juce::jmin (rh, 16);
            g.drawFittedText (view.displayName, 9, rh - boxHeight + 3, juce::jmax (0, rw - 12), boxHeight, juce::Justification::centred, 1);
        }

        const auto lightY = r.getBottom() - 12.0f;
        // At rest the light shows 0.25 for a loaded pad and 0.1 for an empty one, whose 0.05 is
        // raised by the lower limit. A stronger flash takes over.
        g.setColour (colour.withAlpha (juce::jlimit (0.1f, 1.0f, juce::jmax (flash, loaded ? 0.25f : 0.05f))));
        g.fillEllipse (11.0f, lightY, 6.0f, 6.0f);
        if (flash > 0.05f)
        {
            // The halo shrinks with the flash: at 1.0 it reaches 2 pixels beyond the light on each
            // side, 10 across in all.
            const auto e = 2.0f * flash;
            g.setColour (colour.withAlpha (flash * 0.35f));
            g.fillEllipse (11.0f - e, lightY - e, 6.0f + 2.0f * e, 6.0f + 2.0f * e);
        }
    }
}
