#include "graph/Pin.h"
#include "modules/control/GeometryModule.h"
#include "modules/control/TransformGeometryModule.h"
#include "ui/patch/GeometryViewComponent.h"
#include "Support/MessageLoop.h"
#include "Support/TestArtifacts.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

#if defined (__SANITIZE_ADDRESS__)
 #include <dlfcn.h>
#endif

namespace
{
#if defined (__SANITIZE_ADDRESS__)
/** Mesa unloads its software driver when the last context closes, and what the
    driver keeps for the life of the process is then reported by the leak
    checker from an unknown module, which no suppression can name. Held open
    here, the driver stays named, and the suppressions file names it. */
[[maybe_unused]] void* const softwareGlDriver = dlopen ("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY);
#endif

using Vector = GeometryViewModel::Vector;
constexpr float halfPi = juce::MathConstants<float>::halfPi;

void expectNear (const Vector& actual, const Vector& expected, const char* what)
{
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-5f) << what << " [" << i << "]";
}

/** One red triangle facing the camera (counter-clockwise seen from +z). */
std::shared_ptr<const GeometryMesh> redTriangle()
{
    auto mesh = std::make_shared<GeometryMesh>();
    mesh->vertices = { -0.8f, -0.8f, 0.0f, 1.0f, 0.0f, 0.0f,
                       0.8f, -0.8f, 0.0f, 1.0f, 0.0f, 0.0f,
                       0.0f, 0.8f, 0.0f, 1.0f, 0.0f, 0.0f };
    mesh->indices = { 0, 1, 2 };
    return mesh;
}

/** The view on the desktop with frames from `frame`. */
struct ViewOnScreen
{
    ViewOnScreen()
        : view ([this] { return frame; })
    {
        view.setSize (400, 300);
        view.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        view.setVisible (true);
    }

    ~ViewOnScreen() { view.removeFromDesktop(); }

    bool waitForContext()
    {
        for (int i = 0; i < 100 && ! view.hasContext(); ++i)
            wirebank::test::runMessageLoopFor (50);
        return view.hasContext();
    }

    /** Reads rendered frames back until one shows `expected` at the centre
        (the timer hands a new frame over within 30 ms, the render thread draws
        it at its next frame; a busy machine may take longer), for at most 5 s.
        Returns the last frame read. */
    juce::Image captureShowing (juce::uint32 expected)
    {
        juce::Image image;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) (5000 * wirebank::test::timeScale);

        while (juce::Time::getMillisecondCounter() < end)
        {
            view.requestFrameCapture();
            const auto previous = view.getCapturedFrame();

            for (int i = 0; i < 50 && view.getCapturedFrame() == previous; ++i)
                wirebank::test::runMessageLoopFor (10);

            image = view.getCapturedFrame();
            if (image.isValid() && image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2).getARGB() == expected)
                break;
        }

        return image;
    }

    GeometryViewFrame frame;
    GeometryViewComponent view;
};

juce::Colour centreOf (const juce::Image& image)
{
    return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
}
}

TEST (GeometryView, ModelTurnsAboutZThenXThenYAndScalesFirst)
{
    struct Case { Vector rotation; Vector point; Vector expected; const char* what; };
    const Case cases[] = {
        { { 0.0f, halfPi, 0.0f }, { 1.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, -1.0f }, "a quarter turn about y" },
        { { halfPi, 0.0f, halfPi }, { 1.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 1.0f }, "z before x" },
        { { 0.0f, 0.0f, 0.0f }, { 1.0f, 2.0f, 3.0f }, { 1.0f, 2.0f, 3.0f }, "no turn" },
    };

    for (const auto& c : cases)
    {
        GeometryViewModel::Placement placement;
        placement.rotation = c.rotation;
        expectNear (GeometryViewModel::transformPoint (GeometryViewModel::modelMatrix (placement), c.point), c.expected, c.what);
    }

    GeometryViewModel::Placement moved;
    moved.translation = { 1.0f, 0.0f, 0.0f };
    moved.scale = { 2.0f, 2.0f, 2.0f };
    moved.rotation = { 0.0f, 0.0f, halfPi };
    expectNear (GeometryViewModel::transformPoint (GeometryViewModel::modelMatrix (moved), { 1.0f, 0.0f, 0.0f }),
                { 1.0f, 2.0f, 0.0f }, "scaled, turned, then moved");

    // The aspect follows the window: a wide window keeps a square square.
    const auto wide = GeometryViewModel::multiply (GeometryViewModel::projectionMatrix (4.0f), GeometryViewModel::viewMatrix());
    const auto corner = GeometryViewModel::transformPoint (wide, { 0.5f, 0.5f, 0.0f });
    EXPECT_NEAR (corner[0] * 400.0f, corner[1] * 100.0f, 1e-3f) << "equal pixels in x and y at 400 x 100";
}

TEST (GeometryView, AMissingRotationSnapsBackWhileTranslationAndScaleStay)
{
    GeometryViewModel model;
    GeometryViewFrame frame;
    frame.translation = Vector { 1.0f, 2.0f, 3.0f };
    frame.rotation = Vector { 0.5f, 0.0f, 0.0f };
    frame.scale = Vector { 2.0f, 2.0f, 2.0f };
    model.update (frame);

    model.update (GeometryViewFrame {});
    const auto placement = model.getPlacement();
    expectNear (placement.rotation, { 0.0f, 0.0f, 0.0f }, "rotation");
    expectNear (placement.translation, { 1.0f, 2.0f, 3.0f }, "translation");
    expectNear (placement.scale, { 2.0f, 2.0f, 2.0f }, "scale");

    // A mesh is handed to the render thread once, and again only when it changes.
    std::shared_ptr<const GeometryMesh> upload;
    const auto mesh = redTriangle();
    frame.mesh = mesh;
    model.update (frame);
    model.takeForRender (upload);
    EXPECT_EQ (upload, mesh);
    model.update (frame);
    model.takeForRender (upload);
    EXPECT_EQ (upload, nullptr);
}

// The viewer's R input turns by radians; the transform module's R input by
// degrees. One quarter turn about y, given in each unit, lands (1, 0, 0) on
// (0, 0, -1) in both.
TEST (GeometryView, TheViewerTurnsByRadiansWhereTheTransformModuleTurnsByDegrees)
{
    const auto vectorOutput = [] (float x, float y, float z)
    {
        auto pin = std::make_unique<Pin> (Terminal::VECTOR);
        pin->direction = Terminal::OUT;
        pin->vectorValue = { x, y, z };
        return pin;
    };

    auto meshOutput = std::make_unique<Pin> (Terminal::GEOMETRY);
    meshOutput->direction = Terminal::OUT;
    meshOutput->mesh = Geometry::share (Geometry ({ 1.0f, 0.0f, 0.0f, 0.2f, 0.4f, 0.6f }, { 0, 0, 0 }));

    GeometryModule viewed;
    viewed.configurePins();
    const auto radians = vectorOutput (0.0f, halfPi, 0.0f);
    viewed.pins[1]->connections.push_back (radians.get());
    viewed.pins[3]->connections.push_back (meshOutput.get());
    viewed.process();

    std::uint64_t identity = 0;
    std::shared_ptr<const GeometryMesh> copy;
    const auto frame = GeometryViewComponent::readFrame (viewed, identity, copy);
    ASSERT_TRUE (frame.rotation.has_value());
    EXPECT_FALSE (frame.translation.has_value()) << "T has no connection";
    EXPECT_FALSE (frame.scale.has_value()) << "S has no connection";
    ASSERT_NE (frame.mesh, nullptr);
    EXPECT_EQ (frame.mesh->vertices, meshOutput->mesh->vertices);
    EXPECT_EQ (GeometryViewComponent::readFrame (viewed, identity, copy).mesh, frame.mesh) << "the same mesh is not copied again";

    GeometryViewModel model;
    model.update (frame);
    expectNear (GeometryViewModel::transformPoint (GeometryViewModel::modelMatrix (model.getPlacement()), { 1.0f, 0.0f, 0.0f }),
                { 0.0f, 0.0f, -1.0f }, "the viewer, pi/2 about y");

    const auto degrees = vectorOutput (0.0f, 90.0f, 0.0f);
    TransformGeometryModule transform;
    transform.configurePins();
    transform.pins[0]->connections.push_back (meshOutput.get());
    transform.pins[2]->connections.push_back (degrees.get());
    transform.process();
    ASSERT_NE (transform.pins[4]->mesh, nullptr);
    const auto& turned = transform.pins[4]->mesh->vertices;
    expectNear ({ turned[0], turned[1], turned[2] }, { 0.0f, 0.0f, -1.0f }, "the transform module, 90 about y");

    // R disconnected: the viewer's mesh snaps back to no rotation.
    viewed.pins[1]->connections.clear();
    viewed.process();
    model.update (GeometryViewComponent::readFrame (viewed, identity, copy));
    expectNear (model.getPlacement().rotation, { 0.0f, 0.0f, 0.0f }, "rotation without R");
}

TEST (GeometryView, RendersTheMeshArrivingAfterOpeningAndCullsItsBack)
{
    ViewOnScreen screen;
    ASSERT_TRUE (screen.waitForContext()) << "no OpenGL 3.2 context under this display; status: "
                                          << screen.view.getStatusText();
    EXPECT_TRUE (screen.view.getStatusText().isEmpty()) << screen.view.getStatusText();

    const juce::Colour clear ((juce::uint8) 26, (juce::uint8) 26, (juce::uint8) 38);  // 0.1, 0.1, 0.15
    const auto empty = screen.captureShowing (clear.getARGB());
    ASSERT_TRUE (empty.isValid());
    EXPECT_EQ (centreOf (empty).getARGB(), clear.getARGB());

    screen.frame.mesh = redTriangle();
    const auto drawn = screen.captureShowing (0xffff0000u);
    ASSERT_TRUE (drawn.isValid());
    EXPECT_EQ (centreOf (drawn).getARGB(), 0xffff0000u) << "the mesh reached the module after the view opened";
    EXPECT_EQ (drawn.getPixelAt (2, 2).getARGB(), clear.getARGB()) << "the corner stays clear";

    auto file = getTestArtifactsFolder().getChildFile ("geometry-view.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (drawn, out));

    // Half a turn about y shows the triangle's back, which is culled.
    screen.frame.rotation = Vector { 0.0f, juce::MathConstants<float>::pi, 0.0f };
    EXPECT_EQ (centreOf (screen.captureShowing (clear.getARGB())).getARGB(), clear.getARGB());

    // Moved out to the right, the centre is clear again.
    screen.frame.rotation.reset();
    screen.frame.translation = Vector { 3.0f, 0.0f, 0.0f };
    EXPECT_EQ (centreOf (screen.captureShowing (clear.getARGB())).getARGB(), clear.getARGB());
}

TEST (GeometryView, TheWindowOutlivesItsModuleAndItsCloseButtonDeletesIt)
{
    auto module = std::make_unique<GeometryModule>();
    module->configurePins();
    juce::Component::SafePointer<juce::DialogWindow> window (GeometryViewComponent::openWindow (*module));
    ASSERT_NE (window.getComponent(), nullptr);
    EXPECT_EQ (window->getName(), "Geometry");
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_FALSE (window->isCurrentlyModal());
    wirebank::test::runMessageLoopFor (200);

    // The module goes while the window is open: the view reads nothing more.
    module.reset();
    wirebank::test::runMessageLoopFor (200);
    ASSERT_NE (window.getComponent(), nullptr);

    window->closeButtonPressed();
    EXPECT_EQ (window.getComponent(), nullptr) << "the close button deletes window and view";
}

// Runs itself again on a display of its own that has no GLX: there the view
// must attach no context, say why, and keep running.
TEST (GeometryView, WithoutGlxTheViewSaysSoAndNothingCrashes)
{
    if (juce::SystemStats::getEnvironmentVariable ("WIREBANK_GEOMETRY_WITHOUT_GLX", {}).isNotEmpty())
    {
        ViewOnScreen screen;
        wirebank::test::runMessageLoopFor (500);
        EXPECT_FALSE (screen.view.hasContext());
        EXPECT_TRUE (screen.view.getStatusText().startsWith ("OpenGL is not available on this display"))
            << screen.view.getStatusText();
        screen.frame.mesh = redTriangle();
        wirebank::test::runMessageLoopFor (200);
        return;
    }

    juce::ChildProcess server;
    ASSERT_TRUE (server.start (juce::StringArray { "Xvfb", "-displayfd", "1", "-extension", "GLX", "-nolisten", "tcp",
                                                   "-screen", "0", "800x600x24" }, juce::ChildProcess::wantStdOut));
    char number[32] = {};
    const int read = server.readProcessOutput (number, (int) sizeof (number) - 1);
    const auto display = juce::String (number, (size_t) juce::jmax (0, read)).trim();
    ASSERT_TRUE (display.containsOnly ("0123456789") && display.isNotEmpty()) << display;

    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { "env", "DISPLAY=:" + display, "WIREBANK_GEOMETRY_WITHOUT_GLX=1",
                                                  juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                  "--gtest_filter=GeometryView.WithoutGlxTheViewSaysSoAndNothingCrashes" }));
    const auto output = child.readAllProcessOutput();
    server.kill();

    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    EXPECT_TRUE (output.contains ("Geometry viewer: no OpenGL context: the X display has no GLX extension.")) << output;
}
