#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <sys/types.h>

namespace wirebank
{

/** Replaces a file whole or not at all. Everything goes to a hidden temporary
    sibling (".<name>.<pid>-<random>.tmp", opened close-on-exec); every write,
    the flush, the sync and the close are checked, and only then is the
    temporary file renamed over the target. Any failure removes the temporary
    file, leaves the old target as it was and says why. A writer also removes
    the temporary files of its own naming that a killed process left beside
    the target. An existing target's permissions are kept; a missing folder
    is not created (the caller decides where files may appear).

    For text, data and XML use the static helpers; for formats that write
    through a stream (audio, images) take the stream, let the format write,
    destroy the format's writer and then call commit(). Any thread; one
    writer per target at a time. */
class AtomicFileWriter
{
public:
    /** permissions: for a new file (before the umask) and forced on an
        existing one; without them a new file gets 0666 minus the umask and an
        existing one keeps its own. */
    explicit AtomicFileWriter (const juce::File& target, std::optional<mode_t> permissions = std::nullopt);

    /** Without a successful commit the temporary file is removed. */
    ~AtomicFileWriter();

    /** The outcome of creating the temporary file. */
    juce::Result getOpenResult() const;

    /** A stream into the temporary file, buffered and seekable, for a format
        that takes ownership of it (juce::AudioFormatWriter). Null when the
        temporary file could not be created. At most one per writer. */
    std::unique_ptr<juce::OutputStream> createStream();

    /** Writes the bytes into the temporary file. */
    bool write (const void* data, size_t size);

    /** Flushes, syncs and closes the temporary file and renames it over the
        target. A stream from createStream() should be destroyed first (a live
        one is flushed here). */
    juce::Result commit();

    static juce::Result writeData (const juce::File& target, const void* data, size_t size,
                                   std::optional<mode_t> permissions = std::nullopt);
    static juce::Result writeText (const juce::File& target, const juce::String& text);
    static juce::Result writeXml (const juce::File& target, const juce::XmlElement& xml,
                                  const juce::XmlElement::TextFormat& format = {});

    /** True for the temporary files a writer of target names. */
    static bool isTemporaryFileOf (const juce::File& candidate, const juce::File& target);

    /** Removes the temporary files of target whose writing process is gone. */
    static void removeStaleTemporaryFiles (const juce::File& target);

    struct State;

private:
    const juce::File target;
    juce::File temporary;
    std::shared_ptr<State> state;
    bool committed = false;

    juce::Result failure (const juce::String& what) const;

    JUCE_DECLARE_NON_COPYABLE (AtomicFileWriter)
};

} // namespace wirebank
