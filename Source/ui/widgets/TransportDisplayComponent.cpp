#include "ui/widgets/TransportDisplayComponent.h"

TransportDisplayComponent::TransportDisplayComponent() = default;
TransportDisplayComponent::~TransportDisplayComponent() = default;
