#include "scripting/FastBus.h"

FastBus::FastBus()
{
    topics.max_load_factor (1.0f);
}

FastBus& FastBus::getInstance()
{
    static FastBus bus;
    return bus;
}
