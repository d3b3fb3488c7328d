/*
 * Takes single heap events from EventPool and gives them back there; the assertion stops the build
 * if the record outgrows a slot.
 */
#include "graph/Event.h"

#include "graph/EventPool.h"

static_assert (sizeof (Event) <= EventPool::slotSize, "an event must fit a pool slot");

Event::Event (const Event* other)
    : Event (*other)
{
}

void* Event::operator new (std::size_t bytes)
{
    return EventPool::allocate (bytes);
}

void Event::operator delete (void* memory) noexcept
{
    EventPool::release (memory);
}
