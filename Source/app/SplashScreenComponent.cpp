/*
 * Draws the splash picture in code, shows it in a dialog sized to fit it and lets the user switch
 * the splash off. show creates the component, sizes it through sizeFor and hands it to the dialog;
 * the button and a mouse click both end in close. sizeFor, paint and resized share stripHeight, so
 * picture, strip and controls stay aligned if it changes. The tick box holds the opposite of
 * showSplashOnStartup.
 */
#include "app/SplashScreenComponent.h"

#include "app/WirebankApplication.h"
#include "project/Project.h"
#include "project/Settings.h"

namespace
{
    const juce::Colour background (0xff111418), strip (0xff1a1f25), stripLine (0xff2a3038);
    constexpr juce::int64 pictureHash = 0x5742537061736821;  // "WBSpash!"

    // Modules on a dark patch joined by cables: the program's own subject.
    juce::Image drawPicture()
    {
        constexpr int width = 1560, height = 1008;
        juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1b1d2a), 0.0f, 0.0f, juce::Colour (0xff0b0c10), (float) width, (float) height, false));
        g.fillAll();

        g.setColour (juce::Colours::white.withAlpha (0.035f));

        for (int x = 0; x < width; x += 40)
            g.fillRect (x, 0, 1, height);

        for (int y = 0; y < height; y += 40)
            g.fillRect (0, y, width, 1);

        struct Box { float x, y; juce::uint32 colour; };
        const Box boxes[] = { { 180, 200, 0xff818cf8 }, { 620, 120, 0xff10b981 }, { 1080, 260, 0xfff59e0b },
                              { 360, 600, 0xffef4444 }, { 860, 560, 0xff8b5cf6 }, { 1240, 680, 0xff06b6d4 } };

        // Each pair holds indices into boxes, from the output side to the input side, so removing
        // or reordering boxes means adjusting these too.
        const std::pair<int, int> cables[] = { { 0, 1 }, { 1, 2 }, { 0, 3 }, { 3, 4 }, { 1, 4 }, { 4, 5 }, { 2, 5 } };

        // Cables go down before the boxes, so the round ports drawn later cover their ends.
        for (const auto& [from, to] : cables)
        {
            // 220 and 70 are the box width and half its height, which is also where the ports are
            // centred. Cable 0 to 1 runs from (400, 270) to (620, 190).
            const juce::Point<float> a (boxes[from].x + 220.0f, boxes[from].y + 70.0f), b (boxes[to].x, boxes[to].y + 70.0f);
            juce::Path cable;
            cable.startNewSubPath (a);
            // Both control points lie 120 below their ends, which makes the cable sag.
            cable.cubicTo (a.x + 160.0f, a.y + 120.0f, b.x - 160.0f, b.y + 120.0f, b.x, b.y);
            g.setColour (juce::Colour (boxes[from].colour).withAlpha (0.8f));
            g.strokePath (cable, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        for (const auto& box : boxes)
        {
            const juce::Rectangle<float> body (box.x, box.y, 220.0f, 140.0f);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRoundedRectangle (body.translated (6.0f, 10.0f), 16.0f);
            g.setColour (juce::Colour (0xff2a2d36));
            g.fillRoundedRectangle (body, 16.0f);
            g.setColour (juce::Colour (box.colour));
            g.fillRoundedRectangle (body.withHeight (28.0f), 16.0f);
            g.fillEllipse (body.getX() - 10.0f, body.getY() + 60.0f, 20.0f, 20.0f);
            g.fillEllipse (body.getRight() - 10.0f, body.getY() + 60.0f, 20.0f, 20.0f);
        }

        g.setColour (juce::Colours::white.withAlpha (0.92f));
        g.setFont (juce::Font (150.0f, juce::Font::bold));
        g.drawText ("Wirebank", 0, 380, width, 200, juce::Justification::centred, false);
        return image;
    }
}

juce::Image SplashScreenComponent::getPicture()
{
    // The cache may drop a picture that nobody holds any more, in which case it is simply drawn
    // again. Image copies share their pixels, so drawing into the returned one would alter the
    // cached one.
    auto image = juce::ImageCache::getFromHashCode (pictureHash);

    if (! image.isValid())
    {
        image = drawPicture();
        juce::ImageCache::addImageToCache (image, pictureHash);
    }

    return image;
}

juce::Rectangle<int> SplashScreenComponent::sizeFor (const juce::Image& image)
{
    if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return { 720, 536 };

    // Integer arithmetic, so a picture 1560 wide becomes exactly 800 (not 799.999...).
    if (image.getWidth() <= 800)
        return { image.getWidth(), image.getHeight() + stripHeight };

    // Multiplies before dividing, in 64 bits so that a large height can't overflow; the division
    // rounds down. For 1560 x 1008 this is 516 + 56 = 572.
    return { 800, (int) ((juce::int64) image.getHeight() * 800 / image.getWidth()) + stripHeight };
}

SplashScreenComponent::SplashScreenComponent()
    : picture (getPicture())
{
    continueButton.onClick = [this] { close(); };

    // Set without notification, so loading the stored value doesn't count as a click by the user.
    dontShowToggle.setToggleState (! Settings::getInstance().showSplashOnStartup, juce::dontSendNotification);
    dontShowToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    dontShowToggle.onClick = [this]
    {
        auto& settings = Settings::getInstance();
        const auto show = ! dontShowToggle.getToggleState();

        // Saves only on a real change, so the settings aren't written needlessly.
        if (show != settings.showSplashOnStartup)
        {
            settings.showSplashOnStartup = show;
            settings.save();
        }
    };

    addAndMakeVisible (continueButton);
    addAndMakeVisible (dontShowToggle);
}

SplashScreenComponent::~SplashScreenComponent() = default;

void SplashScreenComponent::show()
{
    auto* content = new SplashScreenComponent();
    // The size has to be set before launching, because the dialog fits itself around its content.
    content->setSize (sizeFor (content->picture).getWidth(), sizeFor (content->picture).getHeight());

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = {};
    options.dialogBackgroundColour = background;
    // From here the dialog owns the content and deletes it; the dialog in turn deletes itself once
    // dismissed, so neither pointer may be kept.
    options.content.setOwned (content);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    options.componentToCentreAround = nullptr;

    if (auto* window = options.launchAsync())
        window->setAlwaysOnTop (true);
}

void SplashScreenComponent::close()
{
    // Does nothing when the component sits outside a dialog. The modal state ends asynchronously,
    // so the click handler that called this can still return before the component is deleted.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);
}

void SplashScreenComponent::mouseUp (const juce::MouseEvent& event)
{
    // Clicks on the button or the toggle belong to those children. An empty spot of the strip
    // belongs to this component and closes the splash as well.
    if (event.eventComponent == this)
        close();
}

void SplashScreenComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.fillAll (background);

    const juce::Rectangle<int> pictureArea (0, 0, w, juce::jmax (0, h - stripHeight));

    if (picture.isValid() && picture.getWidth() > 0 && picture.getHeight() > 0)
    {
        // The limit of 1 keeps small pictures at their own size. At 800 x 572 the area is 800 x
        // 516 and the height decides: 516 / 1008 gives a width of about 798.6, leaving under a
        // pixel of background on each side.
        const auto scale = juce::jmin ((float) pictureArea.getWidth() / (float) picture.getWidth(),
                                       (float) pictureArea.getHeight() / (float) picture.getHeight(), 1.0f);
        const auto shown = juce::Rectangle<float> ((float) picture.getWidth() * scale, (float) picture.getHeight() * scale)
                               .withCentre (pictureArea.toFloat().getCentre());
        g.drawImage (picture, shown, juce::RectanglePlacement::stretchToFit);
    }

    g.setColour (juce::Colour (0xd9ffffff));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    // The text box ends at h - 64, 8 pixels above the strip, and 12 pixels from the right edge.
    g.drawText (juce::String (WirebankApplication::applicationName) + " " + WirebankApplication::applicationVersion, 12, 8, juce::jmax (0, w - 24), juce::jmax (0, h - 72), juce::Justification::bottomRight, false);

    g.setColour (strip);
    g.fillRect (0, h - stripHeight, w, stripHeight);
    g.setColour (stripLine);
    g.fillRect (0, h - stripHeight, w, 1);
}

void SplashScreenComponent::resized()
{
    auto area = getLocalBounds().removeFromBottom (juce::jmin (stripHeight, getHeight()));
    area.reduce (14, 10);

    // The button takes its share first, so in a narrow window the toggle shrinks before it does.
    // At a width of 800 the button spans 646 to 786 and the toggle 14 to 254.
    continueButton.setBounds (area.removeFromRight (juce::jmin (140, area.getWidth())).reduced (0, 2));
    area.removeFromRight (juce::jmin (14, area.getWidth()));
    dontShowToggle.setBounds (area.removeFromLeft (juce::jmin (240, area.getWidth())));
}
