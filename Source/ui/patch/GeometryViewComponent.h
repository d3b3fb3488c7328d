#pragma once

#include "ui/patch/GeometryViewModel.h"

#include <juce_opengl/juce_opengl.h>

#include <functional>

class GeometryModule;

/** Draws the mesh arriving at a geometry module with OpenGL 3.2 (core), placed
    by the vectors on the module's T, R and S inputs, from a fixed camera.

    The message thread reads the module every 30 ms (updateRotation) and hands
    the render thread a copy through the model; initialise, render and shutdown
    run on the OpenGL render thread and never touch the module. When no OpenGL
    context comes up the view says so in place of the picture and logs why. */
class GeometryViewComponent : public juce::OpenGLAppComponent,
                              private juce::Timer,
                              private juce::ChangeListener
{
public:
    using FrameSource = std::function<GeometryViewFrame()>;

    /** Reads the module (held weakly: once it is deleted the view keeps its
        last picture and reads nothing more). */
    explicit GeometryViewComponent (GeometryModule* module);

    /** Reads frames from source instead of a module (tests, other owners). */
    explicit GeometryViewComponent (FrameSource source);

    ~GeometryViewComponent() override;

    void resized() override {}
    void paint (juce::Graphics& g) override;

    void initialise() override;
    void shutdown() override;
    void render() override;

    /** Reads the frame and asks for a repaint (message thread, every 30 ms). */
    void updateRotation();

    /** The next rendered frame is read back; getCapturedFrame() then holds it. */
    void requestFrameCapture() noexcept { captureRequested = true; }
    bool hasCapturedFrame() const noexcept { return frameCaptured.load(); }
    juce::Image getCapturedFrame() const;

    /** Whether the render thread has initialised a context. */
    bool hasContext() const noexcept { return contextReady.load(); }

    /** The text shown when there is no picture (empty while there is one). */
    juce::String getStatusText() const;

    GeometryViewModel& getModel() noexcept { return model; }

    /** The module's frame as the view takes it (message thread): its mesh,
        copied only when another mesh arrives (meshIdentity and mesh carry the
        last copy between calls), and the vectors of the inputs that have
        exactly one connection. Rotations are in radians. */
    static GeometryViewFrame readFrame (const GeometryModule& module, std::uint64_t& meshIdentity,
                                        std::shared_ptr<const GeometryMesh>& mesh);

    /** A floating, non-modal "Geometry" window on the module; Escape hides it,
        its close button deletes it. Returns the window (owned by itself). */
    static juce::DialogWindow* openWindow (GeometryModule& module);

private:
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void bindBufferData (const GeometryMesh* mesh);
    void deleteBuffers();
    void checkContext();
    void setStatus (const juce::String& text);
    GeometryViewFrame readModuleFrame();

    juce::Component::SafePointer<juce::Component> module;  // the GeometryModule, weakly
    FrameSource source;
    GeometryViewModel model;

    // Render thread only, between initialise and shutdown.
    std::unique_ptr<juce::OpenGLShaderProgram> shader;
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    int indexCount = 0;

    std::atomic<bool> contextReady { false };
    std::atomic<bool> captureRequested { false }, frameCaptured { false };
    mutable juce::CriticalSection statusLock;  // status and captured frame
    juce::String status, contextLog;
    juce::Image capturedFrame;
    int ticksWithoutContext = 0;
    std::uint64_t lastMeshIdentity = 0;
    std::shared_ptr<const GeometryMesh> lastMesh;
};
