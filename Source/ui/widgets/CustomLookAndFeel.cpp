#include "ui/widgets/CustomLookAndFeel.h"

CustomLookAndFeel::CustomLookAndFeel() = default;
CustomLookAndFeel::~CustomLookAndFeel() = default;
