/*
 * Turns a process started for the purpose into a scan worker that answers requests over JUCE's
 * child-process connection. startIfRequested makes the connection and parks the worker in a holder
 * that JUCE deletes at shutdown. A message is copied over to the message thread, where answer()
 * reads the command string and passes the same reader on to the scan or the validation. Both take
 * their fields in the order the request wrote them, so a change to one side needs the same change
 * on the other.
 */
#include "engine/PluginScanWorker.h"

#include "engine/PluginScanProtocol.h"
#include "project/XmlWellFormedness.h"

#include <atomic>
#include <memory>

namespace
{
    // Set only once the connection stands, and not reset afterwards.
    std::atomic<bool> workerProcess { false };

    // Asks the first format whose name matches. A file in which nothing is found gives an empty
    // PLUGINS element, while an unknown format name gives empty text; both are sent as replies.
    juce::String scan (juce::AudioPluginFormatManager& formats, PluginScanProtocol::Reader& reader)
    {
        const auto formatName = reader.readString();
        const auto fileOrIdentifier = reader.readString();

        for (auto* format : formats.getFormats())
        {
            if (format->getName() != formatName)
                continue;

            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, fileOrIdentifier);

            juce::XmlElement list ("PLUGINS");
            // The list element takes ownership of each child, hence the release().
            for (auto* description : found)
                list.addChildElement (description->createXml().release());

            return list.toString();
        }

        return {};
    }

    // Loads the plug-in and runs it briefly. A crash or hang in here hits the worker process, and
    // no "OK" is sent.
    juce::String validate (juce::AudioPluginFormatManager& formats, PluginScanProtocol::Reader& reader)
    {
        const auto descriptionText = reader.readString();
        const auto sampleRate = reader.readDouble();
        // Held to 1..65536: a request cut short reads 0 here and gets blocks of one sample.
        const auto blockSize = juce::jlimit (1, 1 << 16, reader.readInt());

        juce::PluginDescription description;
        // Text that does not parse leaves the description blank; the outcome then rests on the
        // attempt to create an instance.
        if (auto xml = wirebank::readXml (descriptionText).xml)
            description.loadFromXml (*xml);

        juce::String error;
        auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);

        if (instance == nullptr)
            return "FAIL:" + (error.isNotEmpty() ? error : juce::String ("Instanz konnte nicht erzeugt werden."));

        instance->prepareToPlay (sampleRate, blockSize);

        // processBlock takes input and output in one buffer, so the larger count decides: 2 in and
        // 6 out need 6 channels.
        const auto channels = juce::jmax (1, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;

        // Sixteen blocks with one test note: on in the first, off in the ninth.
        for (int block = 0; block < 16; ++block)
        {
            // The buffer still holds the plug-in's last output, which would otherwise be fed back
            // as input.
            buffer.clear();
            midi.clear();

            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
            else if (block == 8)
                midi.addEvent (juce::MidiMessage::noteOff (1, 64, (juce::uint8) 0), 0);

            instance->processBlock (buffer, midi);
        }

        instance->releaseResources();
        // Destroyed before the result is returned, so a crash during clean-up also prevents the
        // "OK".
        instance.reset();
        return "OK";
    }

    //==========================================================================
    class WorkerSlave : public juce::ChildProcessWorker
    {
    public:
        WorkerSlave() { formats.addDefaultFormats(); }

        void handleMessageFromCoordinator (const juce::MemoryBlock& message) override
        {
            // Plug-ins are made on the message thread.
            juce::MessageManager::callAsync ([this, message]
            {
                if (auto payload = PluginScanWorker::answer (formats, message))
                    reply (*payload);
            });
        }

        void handleConnectionLost() override
        {
            juce::MessageManager::callAsync ([] { juce::JUCEApplicationBase::quit(); });
        }

        void reply (const juce::String& payload)
        {
            sendMessageToCoordinator (PluginScanProtocol::makeReply (payload));
        }

    private:
        juce::AudioPluginFormatManager formats;
    };

    /** Keeps the worker for the life of the process and deletes it before
        JUCE's message manager goes. */
    struct WorkerHolder : public juce::DeletedAtShutdown
    {
        std::unique_ptr<WorkerSlave> worker;
    };

    // A plain pointer, since JUCE's shutdown list owns the holder.
    WorkerHolder* globalWorker = nullptr;
}

namespace PluginScanWorker
{
    std::optional<juce::String> answer (juce::AudioPluginFormatManager& formats, const juce::MemoryBlock& request)
    {
        PluginScanProtocol::Reader reader (request);
        const auto command = reader.readString();

        if (command == PluginScanProtocol::scanCommand)
            return scan (formats, reader);

        if (command == PluginScanProtocol::validateCommand)
            return validate (formats, reader);

        return std::nullopt;
    }

    bool startIfRequested (const juce::String& commandLine)
    {
        if (PluginScanProtocol::pipeNameFromCommandLine (commandLine).isEmpty())
            return false;

        // Held locally until the connection succeeds; on failure it is destroyed on return and the
        // process stays unmarked.
        auto worker = std::make_unique<WorkerSlave>();

        if (! worker->initialiseFromCommandLine (commandLine, PluginScanProtocol::workerId, PluginScanProtocol::keepAliveMs))
            return false;

        if (globalWorker == nullptr)
            globalWorker = new WorkerHolder();

        globalWorker->worker = std::move (worker);
        workerProcess = true;
        return true;
    }

    bool isWorkerProcess()
    {
        return workerProcess.load();
    }
}
