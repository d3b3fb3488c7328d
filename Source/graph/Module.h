#pragma once

#include "graph/EventListener.h"
#include "graph/Terminal.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Connection;
class ModulePicture;
class Pin;

/** Base of everything placed on a patch: every sound, control, routing and
    display module, and the plain container that forms a sub-patch. The box the
    user sees; owns its pins and, as a container, its child modules and the
    cables between them.

    Construction, layout, drawing, properties and listeners run on the message
    thread; process() runs on the audio (or export) thread once per block. The
    class takes no lock: code that changes pins, links, children or cables
    holds the AudioManager engine lock. */
class Module : public juce::Component,
               public juce::TextEditor::Listener,
               public EventListener,
               public juce::ChangeListener,
               public juce::ChangeBroadcaster
{
public:
    /** Editing layer of the patch editor, and the layer a module belongs to. */
    enum Layer
    {
        ALL = 0,          // wiring layer: every module, cables drawn
        CONTROLS = 1,     // control surface
        MODULES = 2,      // ordinary modules
        CONNECTIONS = 3
    };

    /** Plain sub-patch container (isContainer true, isPrefab false), 120 x 140, no pins. */
    Module();
    explicit Module (juce::String name);
    ~Module() override;

    virtual void setSelected (bool shouldBeSelected);
    virtual void setEditing (bool shouldEdit);
    virtual std::vector<Pin*>* getPins();
    virtual Pin* getValueOutputPin();
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    /** Sets the component name, the label and the "Name" property value. */
    void setName (const juce::String& newName) override;
    void eventReceived (Event* event) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Carries values and per-note data across the terminal links of this
        module's pins. Audio thread; no lock, no allocation. */
    virtual void process();

    // MIDI-block forms that do nothing. Not virtual, so that module classes can
    // override process() alone without hiding them.
    void process (juce::MidiBuffer* midi);
    void processInternal (juce::MidiBuffer* midi, int numSamples);
    void process (juce::MidiBuffer* midi, int numSamples);

    virtual int getId();
    virtual void setId (int newId);
    virtual juce::String getUuid();
    virtual void setUuid (juce::String newUuid);
    virtual void configurePins();
    virtual juce::String getCategory();
    virtual juce::String getDescription();
    virtual void setSampleRate (float rate);

    /** Stores the block size, limited to 0...Pin::maxBlockSize so that no
        module is ever told to write past the end of a pin buffer. */
    virtual void setBuffersize (int size);

    virtual void setLocked (bool isLocked);
    virtual Layer getLayer();
    virtual void setCurrentLayer (Layer layer);

    /** Makes new "Name", "Display at root" and "Is instrument" components on
        every call; the property panel that receives them owns them. */
    virtual juce::Array<juce::PropertyComponent*>* getProperties();
    virtual void createProperties();

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    /** The module's own drawing that stands still between paints (a symbol
        made of paths and text), drawn over the common look and its pins. It is
        kept as a picture and drawn anew only when the module's size, the canvas
        scale or describeKeptDrawing() changes. It starts on a fresh context, so
        it sets the colour and font it draws with. Anything that follows a live
        value (meters, knobs, scopes, displays) is drawn in paint() instead. */
    virtual void paintKeptDrawing (juce::Graphics&) {}

    /** Changes whenever paintKeptDrawing() would draw something else;
        0 when the module keeps no drawing of its own. */
    virtual juce::uint64 describeKeptDrawing() const { return 0; }
    void resized() override;

    /** Appends a pin as it is (no placement, no numbering). */
    void addPin (Pin* pin);

    /** Places the pin in the input or output column, numbers it index x 100 +
        its position and appends it. Set index before adding pins. */
    void addPin (Terminal::TDirection direction, Pin* pin);

    /** Adds a new audio pin. */
    void addPin (Terminal::TDirection direction);

    /** Appends pin to the links of the pin at position (0-based); an invalid
        position does nothing. */
    void connectPins (int position, Pin* pin);

    /** Appends a cable to this container's list; the container owns it. */
    void addConnection (Connection* cable);

    /** Gives the module a resize corner once; it is never taken away. */
    void setResizable (bool shouldBeResizable);

    /** How strongly a pin glows at time nowMs (0...1): events fade over 200 ms,
        audio follows four times the activity level. */
    static float getPinActivity (const Pin& pin, juce::uint32 nowMs) noexcept;
    static juce::Colour getPinColour (int type) noexcept;

    /** The ring colour of a pin: white when selected, otherwise its colour
        brightened toward white with activity. */
    static juce::Colour getPinRingColour (const Pin& pin, float activity) noexcept;

    struct NameListener;
    struct DisplayRootListener;
    struct InstrumentListener;

    std::vector<Pin*> pins;  // owned, in the order added

    std::unique_ptr<NameListener> nameListener;
    std::unique_ptr<juce::Value> nameValue;
    std::unique_ptr<DisplayRootListener> displayRootListener;
    std::unique_ptr<juce::Value> displayRootValue;
    bool displayAtRootLevel = false;
    std::unique_ptr<InstrumentListener> instrumentListener;
    std::unique_ptr<juce::Value> instrumentValue;
    bool isInstrument = false;

    int zIndex = 0;
    int surfaceX = -1, surfaceY = -1;           // placement in the root-level display; -1 = not placed
    int surfaceWidth = 0, surfaceHeight = 0;    // group box size of a container; 0 = none stored

    juce::TextPropertyComponent* nameProperty = nullptr;  // not owned: the panel owns it
    juce::Array<juce::PropertyComponent*> properties;

    bool selected = false;
    juce::int64 index = 0;
    bool isContainer = true;
    bool isPrefab = false;
    bool locked = false;

    std::vector<Module*>* modules = nullptr;          // owned vector and children
    std::vector<Connection*>* connections = nullptr;  // owned vector and cables

    juce::Point<int> patchPosition;
    juce::Point<int> uiDragOrigin;
    juce::Point<int> uiPosition;

    double sampleRate = 44100.0;
    int bufferSize = 512;
    Layer currentLayer = ALL;

    std::unique_ptr<juce::ResizableCornerComponent> resizer;
    std::unique_ptr<juce::TextEditor> nameEditor;
    std::unique_ptr<juce::Label> nameLabel;
    juce::Image image;

protected:
    std::unique_ptr<ModulePicture> picture;  // the common look, kept between paints


    int id = 0;
    juce::String uuid;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Module)
};
