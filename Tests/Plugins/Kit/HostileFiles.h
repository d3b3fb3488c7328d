#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

/** What a hostile preset folder or state holds, for the plug-in tests: FIFOs,
    huge files and documents nested far too deep. */
namespace HostileFiles
{
    inline bool makeFifo (const juce::File& file)
    {
        return ::mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0;
    }

    /** A sparse file of that size: it costs no disk, but a reader reads every byte. */
    inline bool makeLargeFile (const juce::File& file, juce::int64 bytes)
    {
        const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (descriptor < 0)
            return false;
        const auto sized = ::ftruncate (descriptor, (off_t) bytes) == 0;
        ::close (descriptor);
        return sized;
    }

    /** Elements nested depth deep under the root tag, as text: built without
        XmlElement, whose writer would recurse as deep as its parser. */
    inline juce::String deepDocument (int depth, const juce::String& rootTag = "ROOT")
    {
        juce::MemoryOutputStream text;
        text << "<" << rootTag << ">";
        for (int i = 1; i < depth; ++i)
            text << "<a>";
        for (int i = 1; i < depth; ++i)
            text << "</a>";
        text << "</" << rootTag << ">";
        return text.toString();
    }

    /** XML text in the host state block form AudioProcessor::copyXmlToBinary writes. */
    inline juce::MemoryBlock stateBlock (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) xmlText.getNumBytesAsUTF8());
        out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
        out.writeByte (0);
        out.flush();
        return block;
    }

    /** Ends a blocked read of the FIFOs once the bound has passed: it opens
        each for writing and closes it, so a reader stuck in open() or read()
        sees the end of the file. A test that finds the code under test stuck
        then fails on its time bound instead of hanging for good. */
    class FifoReleaser
    {
    public:
        FifoReleaser (juce::Array<juce::File> fifosToRelease, std::chrono::milliseconds after)
            : fifos (std::move (fifosToRelease)),
              worker ([this, after]
              {
                  const auto deadline = std::chrono::steady_clock::now() + after;
                  while (! stopping.load())
                  {
                      if (std::chrono::steady_clock::now() >= deadline)
                          for (const auto& fifo : fifos)
                              if (const auto descriptor = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); descriptor >= 0)
                                  ::close (descriptor);
                      std::this_thread::sleep_for (std::chrono::milliseconds (50));
                  }
              })
        {
        }

        ~FifoReleaser()
        {
            stopping.store (true);
            worker.join();
        }

    private:
        juce::Array<juce::File> fifos;
        std::atomic<bool> stopping { false };
        std::thread worker;

        JUCE_DECLARE_NON_COPYABLE (FifoReleaser)
    };
}
