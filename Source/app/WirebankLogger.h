#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

/** The application's logger: each message becomes one line "HH:MM:SS  message"
    in the log file (~/.config/Wirebank/Logs/wirebank.log, CRLF line ends,
    appended across runs) and in an in-memory buffer of the newest 4000 lines,
    which the log panel reads by sequence number.

    logMessage may be called from any thread but the audio thread (it writes
    a file and takes a lock). The buffer is guarded by the logger's lock; the
    file write happens outside it, serialised by the file logger's own lock. */
class WirebankLogger final : public juce::Logger
{
public:
    static constexpr int maxBufferedLines = 4000;
    static constexpr juce::int64 maxInitialFileBytes = 1024 * 1024;

    /** While running, a file grown past this is cut back to its last
        maxInitialFileBytes, so a flood of lines cannot fill the disk. */
    static constexpr juce::int64 maxFileBytes = 2 * maxInitialFileBytes;

    /** The one logger, made on first use on any thread. */
    static WirebankLogger& get();

    /** ~/.config/Wirebank/Logs (not created). */
    static juce::File getLogDir();
    static juce::File getLogFile() { return getLogDir().getChildFile ("wirebank.log"); }

    /** Opens the log file: creates its folder, cuts a file over 1 MiB to its
        last MiB (from the first line start inside that tail), then appends the
        opening header with the welcome line. Replaces an open file logger. */
    void openLogFile (const juce::String& applicationName, const juce::String& version);

    /** Closes the log file (the buffer stays). */
    void closeLogFile();

    bool isLogFileOpen() const;

    /** The open log file, or none. */
    juce::File getOpenLogFile() const;

    void logMessage (const juce::String& message) override;

    using Entry = std::pair<juce::int64, juce::String>;

    /** The buffered entries newer than lastSeen, oldest first; lastSeen moves
        to the newest one returned. */
    std::vector<Entry> readSince (juce::int64& lastSeen) const;

    /** Cuts the file to its last maxBytes, starting after the first line break
        inside that tail; a tail without one (or one that is all NUL bytes) is
        cut at its first whole UTF-8 character, so the file never grows for
        good. Written through a temporary file. Returns false when the file
        could not be rewritten. */
    static bool trimToTail (const juce::File& file, juce::int64 maxBytes);

    ~WirebankLogger() override;

private:
    WirebankLogger() = default;

    mutable juce::CriticalSection lock;           // the buffer and counter
    mutable juce::CriticalSection fileLoggerLock; // the file logger pointer
    std::unique_ptr<juce::FileLogger> fileLogger;
    juce::int64 fileBytes = 0;                    // the file's size as written; under fileLoggerLock
    std::deque<Entry> buffer;
    juce::int64 sequence = 0;

    JUCE_DECLARE_NON_COPYABLE (WirebankLogger)
};
