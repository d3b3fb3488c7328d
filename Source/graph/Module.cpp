/*
 * Implements the node of the patch graph: a component that owns its pins, its child modules and
 * the cables between those children. Property values and members are kept in step by listeners
 * that write changes through to the module. Audio settings arrive by change broadcast and are
 * stored under the engine lock, while process() carries values across the border between a
 * container and its inside through terminal links. Painting reads pin activity, which turns event
 * times and audio levels into a glow from 0 to 1. Destruction runs in a fixed order, because
 * cables touch pins and children's pins may link to pins of this module.
 */
#include "graph/Module.h"

#include "engine/TerminalModule.h"
#include "graph/Connection.h"
#include "graph/Event.h"
#include "graph/Pin.h"
#include "project/AudioManager.h"
#include "ui/patch/AudioModule.h"
#include "ui/patch/ModulePicture.h"

#include <algorithm>

namespace
{
    // 64 x 64 PNG: six white squares in two rows of three on a transparent ground.
    const unsigned char builtInIcon[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x08, 0x06, 0x00, 0x00, 0x00, 0xaa, 0x69, 0x71,
        0xde, 0x00, 0x00, 0x00, 0x4e, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0xed, 0xd9, 0xa1, 0x11, 0x00,
        0x00, 0x08, 0x03, 0xb1, 0xee, 0xbf, 0x34, 0x18, 0x26, 0xc0, 0xc1, 0x25, 0x03, 0x20, 0xde, 0xf5,
        0x48, 0x00, 0x00, 0x00, 0x46, 0x2d, 0x5d, 0xba, 0x25, 0x80, 0x00, 0x02, 0x08, 0x20, 0x80, 0x00,
        0x02, 0x08, 0x20, 0x80, 0x00, 0x02, 0x08, 0x20, 0x00, 0x00, 0x00, 0x80, 0x31, 0x24, 0x80, 0x00,
        0x02, 0x08, 0x20, 0x80, 0x00, 0x02, 0x08, 0x20, 0x80, 0x00, 0x02, 0x08, 0xe0, 0x33, 0x04, 0x00,
        0x00, 0x3c, 0xd5, 0xa4, 0xe7, 0x4e, 0xaf, 0x2a, 0x78, 0x8c, 0xdf, 0x00, 0x00, 0x00, 0x00, 0x49,
        0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
    };

    constexpr int pinSize = 10;
    constexpr int pinSpacing = 20;
    // With these values the pins of one side sit at y = 10, 30, 50 and so on, one pin height
    // apart.
    constexpr int firstPinY = 10;
    constexpr int eventGlowMs = 200;

    int limitBlockSize (int size) noexcept
    {
        // Negative sizes become 0 and sizes above Pin::maxBlockSize are cut to it, so no stored
        // block size exceeds what a pin allows.
        return juce::jlimit (0, Pin::maxBlockSize, size);
    }

    void copyNoteData (const Pin& from, Pin& to) noexcept
    {
        std::copy (std::begin (from.data), std::end (from.data), std::begin (to.data));
        std::copy (std::begin (from.dataEnabled), std::end (from.dataEnabled), std::begin (to.dataEnabled));
    }

    // The last pin of a chain of terminal links (the pin itself when it has none).
    Pin* endOfTerminalLinks (Pin* pin) noexcept
    {
        // The hop limit ends the walk even if the links form a ring; the pin reached at that point
        // is then returned.
        for (int hop = 0; hop < Pin::maxTerminalLinkHops && pin->terminalLink != nullptr; ++hop)
            pin = pin->terminalLink;

        return pin;
    }

    bool readsAsTrue (juce::Value& value)
    {
        // Works on the text form: a bool true prints as "1" and reads as true, and an unset value
        // is empty text and reads as false. The word "true" has no leading number and also reads
        // as false.
        return value.toString().getIntValue() > 0;
    }
}

//==============================================================================
/** Keeps its own reference to a property value's source and listens to it. */
struct BoundValueListener : public juce::Value::Listener
{
    BoundValueListener (Module& owner, juce::Value& watched)
        : module (owner), value (watched)
    {
        // Copying a juce::Value shares its source but not its listeners. The listener is therefore
        // added to the member copy and removed from that same copy, whatever happens to the Value
        // it was made from.
        value.addListener (this);
    }

    ~BoundValueListener() override
    {
        value.removeListener (this);
    }

    // A plain reference: the module must outlive the listener, so the module's destructor resets
    // its listeners early.
    Module& module;
    juce::Value value;
};

struct Module::NameListener : public BoundValueListener
{
    using BoundValueListener::BoundValueListener;

    void valueChanged (juce::Value& changed) override
    {
        // setName() writes the text back to the same source. An equal value of the same type sends
        // no new change, so the exchange ends there.
        module.setName (changed.toString());
    }
};

struct Module::DisplayRootListener : public BoundValueListener
{
    using BoundValueListener::BoundValueListener;

    void valueChanged (juce::Value& changed) override
    {
        module.displayAtRootLevel = readsAsTrue (changed);
        // Stores the result as a bool: an integer 1 becomes true, which may notify once more, and
        // the next write is equal and stops.
        module.displayRootValue->setValue (module.displayAtRootLevel);
    }
};

struct Module::InstrumentListener : public BoundValueListener
{
    using BoundValueListener::BoundValueListener;

    void valueChanged (juce::Value& changed) override
    {
        const bool flag = readsAsTrue (changed);

        // Ends the exchange started by the write below and saves a repaint when the flag stays the
        // same.
        if (flag == module.isInstrument)
            return;

        module.isInstrument = flag;
        module.instrumentValue->setValue (flag);
        module.repaint();
    }
};

//==============================================================================
Module::Module()
{
    pins.reserve (16);

    nameEditor = std::make_unique<juce::TextEditor> ("nameEditor");
    nameEditor->setMultiLine (false);
    nameEditor->setReturnKeyStartsNewLine (false);
    nameEditor->setReadOnly (false);
    nameEditor->setScrollbarsShown (false);
    nameEditor->setCaretVisible (true);
    nameEditor->setPopupMenuEnabled (true);
    nameEditor->setText ({});
    nameEditor->setBounds (0, 0, 120, 24);
    // Added without being made visible, unlike the label below.
    addChildComponent (*nameEditor);
    nameEditor->addListener (this);

    nameLabel = std::make_unique<juce::Label> ("nameLabel", getName());
    addAndMakeVisible (*nameLabel);
    nameLabel->setFont (juce::Font (15.0f).withTypefaceStyle ("Regular"));
    nameLabel->setJustificationType (juce::Justification::centredBottom);
    nameLabel->setEditable (false, false, false);
    nameLabel->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    nameLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    nameLabel->setBounds (0, 16, 120, 24);

    image = juce::ImageCache::getFromMemory (builtInIcon, static_cast<int> (sizeof (builtInIcon)));

    // Both lists are held by raw pointer and live as long as the module; the destructor deletes
    // their contents and then the vectors themselves.
    modules = new std::vector<Module*>();
    connections = new std::vector<Connection*>();

    // Calls Module::resized() at once, even when a subclass is being built, because virtual calls
    // in a constructor do not reach the subclass. The label then lies at y = 140 - 32 = 108, not
    // at the bounds given above.
    setSize (120, 140);
    // Neither the module nor its children receive mouse clicks until setResizable() lets the
    // children have them.
    setInterceptsMouseClicks (false, false);

    Module::createProperties();
}

// Delegates first, so the label and the name value already exist when setName() writes to them.
Module::Module (juce::String name)
    : Module()
{
    Module::setName (name);
    nameLabel->setText (name, juce::dontSendNotification);
    repaint();
}

Module::~Module()
{
    // Observers and property listeners go first, so none of them is called while the members below
    // are being taken apart.
    removeAllChangeListeners();

    nameListener.reset();
    displayRootListener.reset();
    instrumentListener.reset();
    nameValue.reset();
    displayRootValue.reset();
    instrumentValue.reset();
    resizer.reset();
    nameEditor.reset();
    nameLabel.reset();

    // Cables first: deleting one unlinks the two pins it joins.
    for (auto* cable : *connections)
        delete cable;

    connections->clear();

    // No child may keep a terminal link into pins that are about to go.
    for (auto* child : *modules)
        if (child != nullptr)
            for (auto* childPin : child->pins)
                if (childPin != nullptr
                    && std::find (pins.begin(), pins.end(), childPin->terminalLink) != pins.end())
                    childPin->terminalLink = nullptr;

    // The module owns its pins. By now its cables have unlinked themselves and its children's
    // links to these pins are null.
    for (auto* pin : pins)
        delete pin;

    pins.clear();

    // Each child's destructor does the same for its own cables, pins and children, so the whole
    // tree below this module is deleted.
    for (auto* child : *modules)
        delete child;

    modules->clear();

    delete connections;
    delete modules;
}

//==============================================================================
void Module::setSelected (bool shouldBeSelected)   { selected = shouldBeSelected; }
// Empty in the base class; a double click calls it with true and the return key in the name editor
// with false.
void Module::setEditing (bool)                     {}
std::vector<Pin*>* Module::getPins()               { return &pins; }

// Gives the first match in pin order, or null when the module has no value output.
Pin* Module::getValueOutputPin()
{
    for (auto* pin : pins)
        if (pin != nullptr && pin->getType() == Terminal::VALUE && pin->direction == Terminal::OUT)
            return pin;

    return nullptr;
}

void Module::textEditorReturnKeyPressed (juce::TextEditor&)
{
    setEditing (false);
}

void Module::setName (const juce::String& newName)
{
    juce::Component::setName (newName);

    // The null checks let the name be set while the label or the property value does not exist, as
    // before createProperties() has run.
    if (nameLabel != nullptr)
        nameLabel->setText (getName(), juce::dontSendNotification);

    if (nameValue != nullptr)
        nameValue->setValue (newName);
}

void Module::eventReceived (Event* event)
{
    // The receiver owns each copy it is given; a module that does nothing with
    // events still has to give its copy back.
    delete event;
}

void Module::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // addPin() registers the module with its pins as well, so broadcasts from other sources also
    // arrive here; only those of an AudioModule carry a rate and block size.
    auto* audioModule = dynamic_cast<AudioModule*> (source);

    if (audioModule == nullptr)
        return;

    const auto rate = audioModule->getSampleRate();
    const auto size = limitBlockSize (static_cast<int> (audioModule->getBufferSize()));

    {
        // The audio callback reads and sets these while it renders, under this lock.
        const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
        sampleRate = rate;
        bufferSize = size;
    }

    // Logged after the lock is released, so the audio callback does not wait for string building
    // and log output.
    juce::Logger::writeToLog ("Module " + getName() + " using sample rate " + juce::String (rate)
                              + " Hz and buffer size of " + juce::String (size) + " samples.");
}

// Handles only linked value pins; audio and event pins are passed over. The direction of the
// linked pin, not of this module's own pin, decides which way the data goes.
void Module::process()
{
    for (auto* pin : pins)
    {
        if (pin == nullptr || pin->terminalLink == nullptr || pin->getType() != Terminal::VALUE)
            continue;

        auto* link = pin->terminalLink;

        if (link->direction == Terminal::OUT)
        {
            // A value leaves the sub-patch: the source inside feeds the container pin.
            if (pin->connections.empty())
                continue;

            // Only the first connection is read. An unconnected pin was skipped above, which
            // leaves the container pin with its last value.
            const auto* source = pin->connections.front();
            // The value is stored at the far end of the link chain, so nested containers need no
            // further pass for it, while the note data below goes to the directly linked pin only.
            endOfTerminalLinks (link)->value.store (source->getValue(), std::memory_order_relaxed);
            copyNoteData (*source, *link);
            link->note.store (source->note.load (std::memory_order_relaxed), std::memory_order_relaxed);
        }
        else
        {
            // A value enters the sub-patch: readers resolve the value through the
            // link, only the per-note data needs copying.
            if (! link->connections.empty())
                copyNoteData (*link->connections.front(), *pin);

            // Copied even when the container pin is unconnected, unlike the note arrays.
            pin->note.store (link->note.load (std::memory_order_relaxed), std::memory_order_relaxed);
        }
    }
}

void Module::process (juce::MidiBuffer*)                 {}
void Module::processInternal (juce::MidiBuffer*, int)    {}
void Module::process (juce::MidiBuffer*, int)            {}

int Module::getId()                                 { return id; }
void Module::setId (int newId)                      { id = newId; }
juce::String Module::getUuid()                      { return uuid; }
void Module::setUuid (juce::String newUuid)         { uuid = newUuid; }
void Module::configurePins()                        {}
juce::String Module::getCategory()                  { return "none"; }
juce::String Module::getDescription()               { return "not available"; }
// Takes no lock, unlike changeListenerCallback(); DuplicateModuleAction calls it and
// setBuffersize() with the engine lock held.
void Module::setSampleRate (float rate)             { sampleRate = static_cast<double> (rate); }
// Uses the same limit as the broadcast path, so both ways of setting the size keep it in range.
void Module::setBuffersize (int size)               { bufferSize = limitBlockSize (size); }
void Module::setLocked (bool isLocked)              { locked = isLocked; }
Module::Layer Module::getLayer()                    { return MODULES; }
void Module::setCurrentLayer (Layer layer)          { currentLayer = layer; }

//==============================================================================
juce::Array<juce::PropertyComponent*>* Module::getProperties()
{
    // New components are built on every call, bound to the values that the listeners watch, so an
    // edit in them reaches the module.
    nameProperty = new juce::TextPropertyComponent (*nameValue, "Name", 16, false);
    auto* displayRoot = new juce::BooleanPropertyComponent (*displayRootValue, "Display at root", "Enabled");
    auto* instrument = new juce::BooleanPropertyComponent (*instrumentValue, "Is instrument", "Enabled");

    // Drops the earlier pointers without deleting the components. Whoever took the previous list
    // is responsible for them, and nameProperty refers only to the newest one.
    properties.clear();
    properties.add (nameProperty);
    properties.add (displayRoot);
    properties.add (instrument);
    return &properties;
}

// Each value has to exist before its listener, which copies it on construction. Only the
// instrument value starts from the member; the other two start unset.
void Module::createProperties()
{
    nameValue = std::make_unique<juce::Value>();
    nameListener = std::make_unique<NameListener> (*this, *nameValue);

    displayRootValue = std::make_unique<juce::Value>();
    displayRootListener = std::make_unique<DisplayRootListener> (*this, *displayRootValue);

    instrumentValue = std::make_unique<juce::Value> (juce::var (isInstrument));
    instrumentListener = std::make_unique<InstrumentListener> (*this, *instrumentValue);
}

//==============================================================================
void Module::mouseDoubleClick (const juce::MouseEvent&)
{
    setEditing (true);
}

float Module::getPinActivity (const Pin& pin, juce::uint32 nowMs) noexcept
{
    switch (pin.getType())
    {
        case Terminal::EVENT:
        {
            const auto sentAt = pin.lastEventTime.load (std::memory_order_relaxed);

            // A time of 0 means that no event has been sent, so the pin stays dark.
            if (sentAt == 0)
                return 0.0f;

            // An event can be sent after nowMs was read, which would make the difference negative;
            // it then counts as just sent and glows fully.
            const auto elapsed = std::max<juce::int64> (0, static_cast<juce::int64> (nowMs) - sentAt);

            if (elapsed >= eventGlowMs)
                return 0.0f;

            // Fades in a straight line: 50 ms after the event gives 1 - 50 / 200 = 0.75.
            return 1.0f - static_cast<float> (elapsed) / static_cast<float> (eventGlowMs);
        }

        case Terminal::AUDIO:
            // Scaled up so that quiet signals show: a level of 0.1 gives 0.4, and from 0.25
            // upwards the glow is full.
            return juce::jmin (4.0f * pin.activityLevel.load (std::memory_order_relaxed), 1.0f);

        case Terminal::VALUE:
        case Terminal::VECTOR:
        case Terminal::GEOMETRY:
        default:
            return 0.0f;
    }
}

juce::Colour Module::getPinColour (int type) noexcept
{
    switch (type)
    {
        case Terminal::AUDIO:  return juce::Colours::orange;
        case Terminal::EVENT:  return juce::Colours::lightblue;
        case Terminal::VALUE:  return juce::Colours::yellow;
        case 3:                return juce::Colours::green;
        case Terminal::VECTOR: return juce::Colours::violet;
        // Unknown types share the event colour.
        default:               return juce::Colours::lightblue;
    }
}

juce::Colour Module::getPinRingColour (const Pin& pin, float activity) noexcept
{
    // Selection overrides activity, so a selected pin looks the same whether or not it carries a
    // signal.
    if (pin.selected)
        return juce::Colours::white;

    const auto colour = getPinColour (pin.getType());
    const auto brighten = [activity] (juce::uint8 channel)
    {
        // Shrinks the distance to white. At activity 0 the colour is unchanged; at 1 the distance
        // is divided by 1.8, so orange's green goes from 165 to 205 and its blue from 0 to 113.
        // Pure white is not reached, which keeps an active pin distinct from a selected one.
        const auto towardWhite = (255.0f - static_cast<float> (channel)) / (1.0f + 0.8f * activity);
        return static_cast<juce::uint8> (juce::roundToInt (255.0f - towardWhite));
    };

    return juce::Colour (brighten (colour.getRed()), brighten (colour.getGreen()),
                         brighten (colour.getBlue()), colour.getAlpha());
}

void Module::paint (juce::Graphics& g)
{
    // Created at the first paint, so a module that is never drawn has no picture.
    if (picture == nullptr)
        picture = std::make_unique<ModulePicture>();

    picture->paint (*this, g);
}

void Module::resized()
{
    if (nameLabel != nullptr)
        nameLabel->setBounds (0, getHeight() - 32, getWidth(), 24);

    // Pins that are not inputs follow the right edge. Their y stays as addPin() set it, and inputs
    // need no move because they sit at x = 0.
    for (auto* pin : pins)
        if (pin != nullptr && pin->direction != Terminal::IN)
            pin->x = getWidth() - pinSize;

    // Inside a container the output terminals also follow the right edge, 4 pixels from it, and
    // keep their height.
    if (isContainer && modules != nullptr)
        for (auto* child : *modules)
            if (auto* terminal = dynamic_cast<TerminalModule*> (child))
                if (terminal->direction == Terminal::OUT)
                    terminal->setTopLeftPosition (getWidth() - terminal->getWidth() - 4, terminal->getY());

    if (resizer != nullptr)
        resizer->setTopLeftPosition (getWidth() - pinSize, getHeight() - pinSize);
}

//==============================================================================
void Module::addPin (Pin* pin)
{
    if (pin == nullptr)
        return;

    pins.push_back (pin);
    pin->addChangeListener (this);
}

void Module::addPin (Terminal::TDirection direction, Pin* pin)
{
    if (pin == nullptr)
        return;

    // Counted before the new pin is added, so the count is its place on its side: the third input
    // finds two and gets y = 10 + 20 * 2 = 50.
    const auto numInputs = std::count_if (pins.begin(), pins.end(),
                                          [] (const Pin* p) { return p != nullptr && p->direction == Terminal::IN; });
    const auto numOthers = std::count_if (pins.begin(), pins.end(),
                                          [] (const Pin* p) { return p != nullptr && p->direction != Terminal::IN; });

    if (direction == Terminal::IN)
    {
        pin->x = 0;
        pin->y = firstPinY + pinSpacing * static_cast<int> (numInputs);
    }
    else
    {
        pin->x = getWidth() - pinSize;
        pin->y = firstPinY + pinSpacing * static_cast<int> (numOthers);
    }

    pin->direction = direction;
    pins.push_back (pin);
    pin->addChangeListener (this);
    // The number counts pins of both directions, this one included: the third pin of module 5 gets
    // 503. Indices of neighbouring modules stay apart up to 100 pins each. The module's index must
    // be set beforehand, because the pin's is not recalculated here when it changes.
    pin->index = index * 100 + static_cast<juce::int64> (pins.size());
}

void Module::addPin (Terminal::TDirection direction)
{
    addPin (direction, new Pin (Terminal::AUDIO));
}

// Records the link on one side only; the other pin's list is not touched. An invalid position or
// an empty place is ignored.
void Module::connectPins (int position, Pin* pin)
{
    if (position < 0 || static_cast<size_t> (position) >= pins.size() || pins[static_cast<size_t> (position)] == nullptr)
        return;

    pins[static_cast<size_t> (position)]->connections.push_back (pin);
}

// The list owns the cable from here on, and the destructor deletes it.
void Module::addConnection (Connection* cable)
{
    connections->push_back (cable);
}

void Module::setResizable (bool)
{
    // The argument is not read; the first call adds the corner handle and later calls change
    // nothing.
    if (resizer != nullptr)
        return;

    // Without a constrainer the handle sets no minimum or maximum size.
    resizer = std::make_unique<juce::ResizableCornerComponent> (this, nullptr);
    resizer->setSize (pinSize, pinSize);
    resizer->setTopLeftPosition (getWidth() - pinSize, getHeight() - pinSize);
    addAndMakeVisible (*resizer);
    resizer->toFront (false);
    // The module itself still lets clicks through, but its children now receive them; otherwise
    // the corner could not be dragged.
    setInterceptsMouseClicks (false, true);
}
