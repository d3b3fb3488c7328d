#pragma once

#include "project/MidiThumbnail.h"
#include "project/Region.h"
#include "scripting/FastTopic.h"

#include <memory>
#include <utility>
#include <vector>

class ResizeConstrainer;

/** The MIDI clip of the arrangement: a region holding MIDI messages placed in
    samples from the clip's source origin (the trim offset is the stored time
    at the region's left edge).

    Message thread for every edit. The audio and export threads never read the
    editable list: after each change the region publishes an immutable copy
    (getPlayableMessages), which its track hands to playback in its snapshot. */
class MidiRegion : public Region
{
public:
    using Messages = std::vector<juce::MidiMessage>;
    using PlayableMessages = std::shared_ptr<const Messages>;

    MidiRegion (juce::int64 start, juce::int64 numSamples, double sampleRate, MultiComponentDragger* dragger);
    ~MidiRegion() override;

    /** Records one event at an absolute arrangement position; grows the region when it lies beyond its end. */
    void addMessage (const juce::MidiMessage& message, double unused, juce::int64 samplePosition);

    /** Appends an event at a stored time without touching length or bounds (loading, merging). */
    void addMessageRaw (const juce::MidiMessage& message, juce::int64 storedTime);

    /** Copies of the note, controller and clock messages whose stored time lies in
        [from + trim, from + trim + length), in list order. */
    Messages getMessages (int from, int length) const;

    /** The same selection over an immutable list, for the audio thread:
        calls visit (message) in list order, allocating nothing. */
    template <typename Visitor>
    static void forEachPlayable (const Messages& list, juce::int64 trim, juce::int64 from, juce::int64 length, Visitor&& visit)
    {
        const auto begin = (double) (from + trim);
        const auto end = begin + (double) length;

        for (const auto& message : list)
        {
            const double time = message.getTimeStamp();

            if (time >= begin && time < end && isPlayable (message))
                visit (message);
        }
    }

    /** Note-on/off, controller or clock: what the track plays of a clip. */
    static bool isPlayable (const juce::MidiMessage& message) noexcept;

    juce::MidiMessageSequence getMidiMessageSequence() const;

    /** End-of-recording clean-up: closes repeated and held notes, sorts by time. Returns the note-offs added. */
    int sanitize();

    std::unique_ptr<MidiRegion> clone (juce::int64 position) const;
    std::pair<std::unique_ptr<MidiRegion>, std::unique_ptr<MidiRegion>> splitAt (juce::int64 position, MultiComponentDragger* draggerToUse) const;
    void quantize (int grid) override;
    void consolidate() override;
    void setLengthSamples (juce::int64 n) override;

    /** The reaction to a published tempo: stored times, length and start scale by old / new tempo. */
    void followTempo (float newTempo);

    const Messages& getMessageList() const noexcept { return messages; }
    /** Replaces the whole list (editors, import); refills the thumbnail and republishes. */
    void setMessageList (Messages newList);
    PlayableMessages getPlayableMessages() const noexcept { return playable; }

    // Region
    void paint (juce::Graphics& g) override;
    void resized() override;
    void setZoom (float newZoom) override;
    int getNumSamples() override { return numSamples; }
    void setThumbnailBounds (juce::Rectangle<int>*) override {}
    juce::Rectangle<int>* getThumbnailBounds() override { return nullptr; }
    void setLoop (bool shouldLoop) override { loop = shouldLoop; repaint(); }
    juce::int64 getSourceStartSample() const override { return sourceStartSample; }
    void timerCallback() override { updateThumb(); }
    void startRecording() override { startTimer (100); }
    void stopRecording() override { stopTimer(); }
    void updateThumb() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    void rebuildThumbnail();
    MidiThumbnail& getThumbnail() noexcept { return *thumbnail; }

    int numSamples = 0;
    bool consolidating = false;
    juce::int64 sourceStartSample = 0;
    double tempo = 120.0;

private:
    void publish();
    void setWidthFromLength();

    Messages messages;
    PlayableMessages playable;
    std::unique_ptr<MidiThumbnail> thumbnail;
    std::unique_ptr<ResizeConstrainer> constrainer;
    FastTopic<float>::ScopedSubscription tempoSubscription;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRegion)
};
