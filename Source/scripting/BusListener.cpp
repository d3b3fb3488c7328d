#include "scripting/BusListener.h"

#include "scripting/MessageBus.h"

BusListener::~BusListener()
{
    if (auto* bus = MessageBus::getInstanceWithoutCreating())
        bus->removeListener (this);
}
