/*
 * Counts trigger events and publishes the count as a number and as separate bits. Events only
 * change the atomic counter; process later turns it into pin values, so several triggers between
 * two blocks show up as one jump. Widening goes from the Bits property through bitsListener to
 * setNumBits, which adds pins first and raises numBits last. That order, with its release and
 * acquire pair, lets process use each table entry below the count it reads.
 */
#include "modules/control/BinaryCounterModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"
#include "project/AudioManager.h"

BinaryCounterModule::BinaryCounterModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Bin Cnt");
}

BinaryCounterModule::~BinaryCounterModule()
{
    // The callback captures this, so it is dropped before the rest of the object is torn down.
    bitsListener.reset();
}

void BinaryCounterModule::configurePins()
{
    // Room for every pin the module can ever have, so growing never moves the list.
    pins.reserve (pins.size() + 3 + maxBits);

    clockInput = ControlPins::add (*this, { Terminal::IN, Terminal::EVENT, "Clk", "Clock-Event. Erhoeht den Zaehler um 1 (nur Gate-On).", true });
    resetInput = ControlPins::add (*this, { Terminal::IN, Terminal::EVENT, "Rst", "Reset-Event. Setzt den Zaehler auf 0.", true });
    valueOutput = ControlPins::add (*this, { Terminal::OUT, Terminal::VALUE, "Val", "Aktueller Dezimalwert 0..(2^Bits-1) als VALUE-Out.", true });

    for (int bit = 0; bit < numBits; ++bit)
        addBitOutput (bit);

    createProperties();
    // Height grows by 18 per bit with a floor of 140: 4 bits need 130 and get 140, 5 bits get 148.
    setSize (getWidth(), juce::jmax (140, 18 * numBits + 58));
}

// Needs bit below maxBits, the size of the table. The help text shows the bit's weight, so bit 3
// reads 8.
void BinaryCounterModule::addBitOutput (int bit)
{
    const auto name = "B" + juce::String (bit);
    const auto help = "Bit " + juce::String (bit) + " (Wertigkeit " + juce::String (1 << bit) + ")";
    bitOutputs[(size_t) bit] = ControlPins::add (*this, { Terminal::OUT, Terminal::VALUE, name.toRawUTF8(), help.toRawUTF8(), true });
}

void BinaryCounterModule::setNumBits (int count)
{
    count = juce::jlimit (1, maxBits, count);

    // Also ends the round trip when the assignment to bitsValue below calls back with the count
    // just set.
    if (count <= numBits || valueOutput == nullptr)
        return;

    {
        const juce::ScopedLock lock (AudioManager::getInstance()->getEngineLock());

        for (int bit = numBits; bit < count; ++bit)
            addBitOutput (bit);

        // Published after the pins exist, so a reader never finds fewer outputs.
        numBits.store (count, std::memory_order_release);
    }

    bitsValue = count;
    setSize (getWidth(), juce::jmax (140, 18 * count + 58));
    repaint();
}

void BinaryCounterModule::createProperties()
{
    // Lets repeated calls keep the one listener already attached.
    if (bitsListener != nullptr)
        return;

    bitsListener = std::make_unique<ValueCallback> (bitsValue, [this] (juce::Value& v)
    {
        setNumBits (v.toString().getIntValue());
    });
    bitsValue = numBits.load();
}

juce::Array<juce::PropertyComponent*>* BinaryCounterModule::getProperties()
{
    properties.clear();
    properties.add (new juce::SliderPropertyComponent (bitsValue, "Bits", 1.0, 16.0, 1.0));
    return &properties;
}

void BinaryCounterModule::eventReceived (Event* event)
{
    // Takes ownership at once, so the event is deleted on each early return too.
    const std::unique_ptr<Event> owned (event);

    if (owned == nullptr || ! ControlPins::isTrigger (*owned))
        return;

    if (owned->source != nullptr && owned->source == resetInput)
    {
        counter.store (0);
        return;
    }

    // An event without a source still counts as a clock tick; one from some other pin is ignored.
    if (owned->source != nullptr && owned->source != clockInput)
        return;

    // One indivisible step, so triggers from several threads are all counted.
    const auto modulus = 1 << juce::jlimit (1, maxBits, numBits.load (std::memory_order_acquire));
    auto current = counter.load();

    // A failed exchange reloads current, so the next try starts from the newest count. With 4 bits
    // the modulus is 16, and 15 wraps to 0.
    while (! counter.compare_exchange_weak (current, (current + 1) % modulus))
    {
    }
}

void BinaryCounterModule::process()
{
    if (valueOutput == nullptr)
        return;

    // Read once, so the number and the bits of a block agree even if a trigger lands in between. A
    // count of 5 gives Val 5 with B0 and B2 at 1.
    const auto count = counter.load();
    ControlPins::write (valueOutput, static_cast<float> (count));

    const auto bits = numBits.load (std::memory_order_acquire);

    for (int bit = 0; bit < bits; ++bit)
        if (auto* output = bitOutputs[(size_t) bit].load (std::memory_order_relaxed))
            ControlPins::write (output, (count >> bit) & 1 ? 1.0f : 0.0f);
}

juce::String BinaryCounterModule::getCategory()   { return "Logic"; }

juce::String BinaryCounterModule::getDescription()
{
    return "Binaerer Zaehler. Pins: Clk (Event, +1 pro Gate-On), Rst (Event, setzt auf 0), Val (Dezimalwert), "
           "B0..Bn-1 (Bit-Outputs, je 0 oder 1). Bit-Breite per Property 1..16. Wrappt bei 2^Bits.";
}
