/*
 * Draws a geometry module's mesh with OpenGL, or paints a message when that is impossible. On the
 * message thread a timer pulls a frame from source and hands it to model; on the render thread
 * render takes the placement from model, with a mesh if one is due for upload, and draws.
 * initialise and shutdown bracket the life of the GL objects. Status text and captured image cross
 * between the threads under statusLock, and contextReady tells the timer that a context came up.
 */
#include "ui/patch/GeometryViewComponent.h"

#include "graph/Pin.h"
#include "modules/control/GeometryModule.h"
#include "ui/patch/OpenGLAvailability.h"

using namespace juce::gl;

namespace
{
constexpr int updateIntervalMs = 30;
constexpr int ticksToWaitForContext = 2000 / updateIntervalMs;

// Locations 0 and 1 must match the attribute indexes set in bindBufferData, and the uniform names
// those looked up in render.
const char* const vertexShaderText = R"(
            #version 330 core
            layout (location = 0) in vec3 position;
            layout (location = 1) in vec3 color;
            
            out vec3 fragColor;
            
            uniform mat4 projection;
            uniform mat4 view;
            uniform mat4 model;
            
            void main()
            {
                gl_Position = projection * view * model * vec4(position, 1.0);
                fragColor = color;
            }
        )";

const char* const fragmentShaderText = R"(
            #version 330 core
            in vec3 fragColor;
            out vec4 color;
            
            void main()
            {
                color = vec4(fragColor, 1.0);
            }
        )";

GeometryViewFrame::Vector toArray (const Vector3& v)
{
    return { v.x, v.y, v.z };
}

// The message thread edits cables, so it may read a pin's connection list.
bool hasOneConnection (const GeometryModule& module, size_t pin)
{
    return pin < module.pins.size() && module.pins[pin] != nullptr && module.pins[pin]->connections.size() == 1;
}
}

GeometryViewComponent::GeometryViewComponent (FrameSource frameSource)
    : source (std::move (frameSource))
{
    // The base attaches the context at once; the core profile must be asked
    // for before it is created, and a display without GLX gets no context.
    openGLContext.detach();

    if (const auto problem = OpenGLAvailability::findProblem(); problem.isNotEmpty())
    {
        // The context stays detached on this path, so checkContext returns early and does not
        // replace this message.
        juce::Logger::writeToLog ("Geometry viewer: no OpenGL context: " + problem + ".");
        status = "OpenGL is not available on this display (" + problem + "): the geometry cannot be shown.";
    }
    else
    {
        openGLContext.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
        openGLContext.attachTo (*this);
        openGLContext.setContinuousRepainting (true);
    }

    setSize (800, 600);
    setOpaque (false);
    startTimer (updateIntervalMs);
}

// Delegates with an empty source, which updateRotation skips, and sets the real one once module is
// in place for it to read.
GeometryViewComponent::GeometryViewComponent (GeometryModule* geometryModule)
    : GeometryViewComponent (FrameSource {})
{
    module = geometryModule;

    if (geometryModule != nullptr)
        geometryModule->addChangeListener (this);

    source = [this] { return readModuleFrame(); };
}

// The ticks stop first, then the module forgets this listener. shutdownOpenGL has to be called
// here and not be left to the base destructor, because shutdown is virtual and its override is out
// of reach by then.
GeometryViewComponent::~GeometryViewComponent()
{
    stopTimer();

    if (auto* m = module.getComponent())
        static_cast<GeometryModule*> (m)->removeChangeListener (this);

    shutdownOpenGL();
}

GeometryViewFrame GeometryViewComponent::readModuleFrame()
{
    auto* geometryModule = static_cast<GeometryModule*> (module.getComponent());

    if (geometryModule == nullptr)
    {
        lastMesh = nullptr;
        return {};
    }

    return readFrame (*geometryModule, lastMeshIdentity, lastMesh);
}

// The caller keeps meshIdentity and mesh between calls as a cache: while the identity stays the
// same, the same shared copy is handed out again. A snapshot without a mesh empties the cache, so
// the next mesh is copied whatever its identity.
GeometryViewFrame GeometryViewComponent::readFrame (const GeometryModule& module, std::uint64_t& meshIdentity,
                                                    std::shared_ptr<const GeometryMesh>& mesh)
{
    const auto snapshot = module.getSnapshot();
    GeometryViewFrame frame;

    // An input without exactly one connection is absent: the rotation then
    // falls back to none, translation and scale keep their last values.
    if (hasOneConnection (module, 0))
        frame.translation = toArray (snapshot.translation);
    if (hasOneConnection (module, 1))
        frame.rotation = toArray (snapshot.rotation);
    if (hasOneConnection (module, 2))
        frame.scale = toArray (snapshot.scale);

    if (snapshot.mesh == nullptr)
    {
        meshIdentity = 0;
        mesh = nullptr;
        return frame;
    }

    // The mesh is copied only when another one arrives.
    if (mesh == nullptr || meshIdentity != snapshot.mesh->identity)
    {
        auto copy = std::make_shared<GeometryMesh>();
        copy->vertices.assign (snapshot.mesh->vertices.begin(), snapshot.mesh->vertices.end());
        copy->indices.assign (snapshot.mesh->indices.begin(), snapshot.mesh->indices.end());
        meshIdentity = snapshot.mesh->identity;
        mesh = std::move (copy);
    }

    frame.mesh = mesh;
    return frame;
}

void GeometryViewComponent::timerCallback()
{
    updateRotation();
    checkContext();
}

void GeometryViewComponent::updateRotation()
{
    // A deleted module reads as an empty frame: the view lets go of its mesh.
    if (source)
        model.update (source());

    repaint();
}

void GeometryViewComponent::changeListenerCallback (juce::ChangeBroadcaster* broadcaster)
{
    auto* geometryModule = dynamic_cast<GeometryModule*> (broadcaster);
    if (geometryModule == nullptr)
        return;

    // Removing before adding keeps this view registered once, also when the broadcaster is the
    // module already shown.
    if (auto* previous = module.getComponent())
        static_cast<GeometryModule*> (previous)->removeChangeListener (this);

    module = geometryModule;
    geometryModule->addChangeListener (this);
    // Without this, a mesh of the new module that happened to carry the remembered identity would
    // not be copied.
    lastMesh = nullptr;
    model.requestRebind();
    openGLContext.triggerRepaint();
}

// Counts ticks only while the view is showing and attached but has no context. The limit is 2000 /
// 30 = 66, so counts 1 to 66 return and the 67th, after about 2 s, reports and detaches. The
// counter then stays at 67, which ends later calls at the first test, so the failure is reported
// once.
void GeometryViewComponent::checkContext()
{
    if (contextReady.load() || ! isShowing() || ! openGLContext.isAttached() || ticksWithoutContext > ticksToWaitForContext)
        return;

    if (++ticksWithoutContext <= ticksToWaitForContext)
        return;

    juce::Logger::writeToLog ("Geometry viewer: no OpenGL 3.2 core context came up within 2 s"
                              " (the display offers no GLX context of that version, or no GLX at all).");
    setStatus ("OpenGL 3.2 is not available on this display: the geometry cannot be shown.");

    // Without a context the view paints like any other component.
    openGLContext.detach();
}

// initialise calls this on the render thread, so the repaint is posted to the message thread. The
// lock is given up before posting, and the posted call checks self because the view may be gone
// when it runs.
void GeometryViewComponent::setStatus (const juce::String& text)
{
    {
        const juce::ScopedLock hold (statusLock);
        status = text;
    }

    juce::Component::SafePointer<GeometryViewComponent> self (this);
    juce::MessageManager::callAsync ([self] {
        if (self != nullptr)
            self->repaint();
    });
}

juce::String GeometryViewComponent::getStatusText() const
{
    const juce::ScopedLock hold (statusLock);
    return status;
}

juce::Image GeometryViewComponent::getCapturedFrame() const
{
    const juce::ScopedLock hold (statusLock);
    return capturedFrame;
}

void GeometryViewComponent::paint (juce::Graphics& g)
{
    const auto text = getStatusText();
    if (text.isEmpty())
        return;

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (16.0f));
    g.drawFittedText (text, getLocalBounds().reduced (20), juce::Justification::centred, 4);
}

void GeometryViewComponent::initialise()
{
    const auto* version = reinterpret_cast<const char*> (glGetString (GL_VERSION));
    juce::Logger::writeToLog ("Geometry viewer: OpenGL " + juce::String (version != nullptr ? version : "(unknown)"));

    auto program = std::make_unique<juce::OpenGLShaderProgram> (openGLContext);

    if (program->addVertexShader (vertexShaderText) && program->addFragmentShader (fragmentShaderText) && program->link())
    {
        shader = std::move (program);
        shader->use();
    }
    else
    {
        shader.reset();
        juce::Logger::writeToLog ("Geometry viewer: shaders not built: " + program->getLastError());
        setStatus ("The geometry shaders could not be built on this display's OpenGL.");
    }

    // A new context has no buffers yet, so the mesh has to be handed out again. contextReady is
    // set even if the shaders failed, since checkContext waits for the context alone and would
    // otherwise replace that message.
    model.requestRebind();
    contextReady = true;
}

// Needs the active context. Zeroing the names makes a second call do nothing and tells render that
// there is nothing to draw.
void GeometryViewComponent::deleteBuffers()
{
    if (vertexArray != 0)
        glDeleteVertexArrays (1, &vertexArray);
    if (vertexBuffer != 0)
        glDeleteBuffers (1, &vertexBuffer);
    if (indexBuffer != 0)
        glDeleteBuffers (1, &indexBuffer);

    vertexArray = vertexBuffer = indexBuffer = 0;
}

void GeometryViewComponent::bindBufferData (const GeometryMesh* mesh)
{
    deleteBuffers();
    indexCount = 0;

    if (mesh == nullptr)
        return;

    // Only whole vertices, and only triangles whose vertices exist, are uploaded.
    const auto vertexCount = mesh->vertices.size() / 6;
    // With 20 floats there are 20 / 6 = 3 vertices, so a triangle 0, 1, 3 is left out; of 7
    // indices the last is not looked at. An index past the vertices would make the draw call read
    // outside the buffer.
    std::vector<std::uint32_t> indices;
    indices.reserve (mesh->indices.size());
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3)
        if (mesh->indices[i] < vertexCount && mesh->indices[i + 1] < vertexCount && mesh->indices[i + 2] < vertexCount)
            indices.insert (indices.end(), mesh->indices.begin() + (std::ptrdiff_t) i, mesh->indices.begin() + (std::ptrdiff_t) i + 3);

    indexCount = (int) indices.size();

    glGenVertexArrays (1, &vertexArray);
    glGenBuffers (1, &vertexBuffer);
    glGenBuffers (1, &indexBuffer);

    // Bound before the rest because the vertex array records the index buffer binding and the
    // attribute layout; render then has to bind nothing else.
    glBindVertexArray (vertexArray);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (vertexCount * 6 * sizeof (float)), mesh->vertices.data(), GL_STATIC_DRAW);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (indices.size() * sizeof (std::uint32_t)), indices.data(), GL_STATIC_DRAW);

    // A vertex is six floats, position then colour: a stride of 24 bytes, with the colour starting
    // at byte 12.
    glVertexAttribPointer (0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof (float), nullptr);
    glEnableVertexAttribArray (0);
    glVertexAttribPointer (1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof (float), reinterpret_cast<void*> (3 * sizeof (float)));
    glEnableVertexAttribArray (1);
    glBindVertexArray (0);

    glEnable (GL_DEPTH_TEST);
    glEnable (GL_CULL_FACE);
    glCullFace (GL_BACK);
    glFrontFace (GL_CCW);
}

void GeometryViewComponent::render()
{
    std::shared_ptr<const GeometryMesh> upload;
    const auto placement = model.takeForRender (upload);

    if (upload != nullptr)
        bindBufferData (upload.get());

    // The viewport counts physical pixels: 800 x 600 at scale 1.5 gives 1200 x 900. The aspect
    // ratio further down can use the logical size, as the scale cancels out.
    const float scale = (float) openGLContext.getRenderingScale();
    const int width = juce::roundToInt (scale * (float) getWidth());
    const int height = juce::roundToInt (scale * (float) getHeight());

    glClearColor (0.1f, 0.1f, 0.15f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport (0, 0, width, height);

    if (shader != nullptr && vertexArray != 0 && indexCount != 0 && getHeight() > 0)
    {
        shader->use();
        const auto projection = GeometryViewModel::projectionMatrix ((float) getWidth() / (float) getHeight());
        const auto view = GeometryViewModel::viewMatrix();
        const auto modelMatrix = GeometryViewModel::modelMatrix (placement);

        juce::OpenGLShaderProgram::Uniform (*shader, "projection").setMatrix4 (projection.data(), 1, false);
        juce::OpenGLShaderProgram::Uniform (*shader, "view").setMatrix4 (view.data(), 1, false);
        juce::OpenGLShaderProgram::Uniform (*shader, "model").setMatrix4 (modelMatrix.data(), 1, false);

        glBindVertexArray (vertexArray);
        glDrawElements (GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray (0);
    }

    // Comes after drawing, so that the pixels contain the mesh. exchange reads and clears the
    // request in one step, so one request gives at most one capture.
    if (captureRequested.exchange (false) && width > 0 && height > 0)
    {
        juce::HeapBlock<juce::uint8> pixels ((size_t) (width * height * 4));
        glPixelStorei (GL_PACK_ALIGNMENT, 1);
        glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());

        juce::Image image (juce::Image::ARGB, width, height, false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // At 800 x 600, image row 0 reads GL row 599, which starts at pixel 599 * 800 =
                // 479200.
                const auto* p = pixels.get() + ((height - 1 - y) * width + x) * 4;  // OpenGL rows run bottom up
                image.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
            }

        const juce::ScopedLock hold (statusLock);
        capturedFrame = image;
        frameCaptured = true;
    }
}

// Runs on the render thread while the context is still active, the last chance to delete GL
// objects; the shader goes here for the same reason.
void GeometryViewComponent::shutdown()
{
    shader.reset();
    deleteBuffers();
    indexCount = 0;
    contextReady = false;
}

// The window owns the view and deletes itself when its close button is pressed, so a caller must
// not delete it as well, nor use the returned pointer after that.
juce::DialogWindow* GeometryViewComponent::openWindow (GeometryModule& geometryModule)
{
    // Not modal: Escape only hides it (the dialog window's reaction to Escape
    // on its close button); the close button deletes window and view.
    class GeometryWindow : public juce::DialogWindow
    {
    public:
        GeometryWindow() : juce::DialogWindow ("Geometry", juce::Colours::darkgrey, true, true) {}

        void closeButtonPressed() override
        {
            setVisible (false);
            exitModalState (0);
            // Has to be the last statement, since no member may be touched afterwards.
            delete this;
        }
    };

    auto* window = new GeometryWindow();
    window->setUsingNativeTitleBar (true);
    window->setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    window->setContentOwned (new GeometryViewComponent (&geometryModule), true);
    window->setResizable (true, true);
    window->centreWithSize (800, 600);
    window->setAlwaysOnTop (true);
    window->setVisible (true);
    return window;
}
