#include "app/WirebankLogger.h"

#include "project/AtomicFileWriter.h"

#include <iostream>

WirebankLogger& WirebankLogger::get()
{
    static WirebankLogger instance;
    return instance;
}

WirebankLogger::~WirebankLogger()
{
    if (juce::Logger::getCurrentLogger() == this)
        juce::Logger::setCurrentLogger (nullptr);

    closeLogFile();
}

juce::File WirebankLogger::getLogDir()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Wirebank").getChildFile ("Logs");
}

bool WirebankLogger::trimToTail (const juce::File& file, juce::int64 maxBytes)
{
    const auto size = file.getSize();

    if (size <= maxBytes)
        return true;

    juce::MemoryBlock tail;

    {
        juce::FileInputStream in (file);

        if (! in.openedOk() || ! in.setPosition (size - maxBytes))
            return false;

        in.readIntoMemoryBlock (tail, (ssize_t) maxBytes);
    }

    const auto* bytes = static_cast<const char*> (tail.getData());
    const auto length = tail.getSize();
    size_t start = 0;

    // From just after the first line break; without one, from the first byte
    // that starts a UTF-8 character (not a continuation byte).
    while (start < length && bytes[start] != '\n')
        ++start;

    if (start < length)
    {
        ++start;
    }
    else
    {
        start = 0;

        while (start < length && ((unsigned char) bytes[start] & 0xc0) == 0x80)
            ++start;
    }

    return wirebank::AtomicFileWriter::writeData (file, bytes + start, length - start).wasOk();
}

void WirebankLogger::openLogFile (const juce::String& applicationName, const juce::String& version)
{
    const auto file = getLogFile();
    getLogDir().createDirectory();

    if (! trimToTail (file, maxInitialFileBytes))
        std::cerr << "The log file could not be cut to its last MiB: " << file.getFullPathName() << std::endl;

    const auto welcome = "=== " + applicationName + " " + version + " " + juce::String::fromUTF8 ("\xe2\x80\x94")
                         + " log opened " + juce::Time::getCurrentTime().toString (true, true, true, true) + " ===";

    // The file is at most 1 MiB now, so JUCE's own trim (which gives up on a
    // tail without a line break) has nothing to do.
    auto opened = std::make_unique<juce::FileLogger> (file, welcome, maxInitialFileBytes);

    const juce::ScopedLock sl (fileLoggerLock);
    fileLogger = std::move (opened);
    fileBytes = file.getSize();
}

void WirebankLogger::closeLogFile()
{
    std::unique_ptr<juce::FileLogger> closing;

    {
        const juce::ScopedLock sl (fileLoggerLock);
        closing = std::move (fileLogger);
    }
}

bool WirebankLogger::isLogFileOpen() const
{
    const juce::ScopedLock sl (fileLoggerLock);
    return fileLogger != nullptr;
}

juce::File WirebankLogger::getOpenLogFile() const
{
    const juce::ScopedLock sl (fileLoggerLock);
    return fileLogger != nullptr ? fileLogger->getLogFile() : juce::File();
}

void WirebankLogger::logMessage (const juce::String& message)
{
    const auto line = juce::Time::getCurrentTime().formatted ("%H:%M:%S") + "  " + message;

    {
        // Held while the line is written, so closing never deletes a logger in use.
        const juce::ScopedLock sl (fileLoggerLock);

        if (fileLogger != nullptr)
        {
            fileLogger->logMessage (line);
            fileBytes += (juce::int64) line.getNumBytesAsUTF8() + 2;

            // The file logger opens the file for each line, so the file can be
            // replaced between two lines.
            if (fileBytes > maxFileBytes)
            {
                const auto file = fileLogger->getLogFile();
                trimToTail (file, maxInitialFileBytes);
                fileBytes = file.getSize();
            }
        }
    }

    const juce::ScopedLock sl (lock);
    buffer.emplace_back (++sequence, line);

    while ((int) buffer.size() > maxBufferedLines)
        buffer.pop_front();
}

std::vector<WirebankLogger::Entry> WirebankLogger::readSince (juce::int64& lastSeen) const
{
    std::vector<Entry> result;
    const juce::ScopedLock sl (lock);

    for (const auto& entry : buffer)
        if (entry.first > lastSeen)
            result.push_back (entry);

    if (! result.empty())
        lastSeen = result.back().first;

    return result;
}
