/*
 * Serves small blocks from large malloc chunks, sorted into size classes. A request first takes
 * the most recently released block of its class, then cuts a new one at the cursor, and only then
 * adds a chunk. releaseEverything() frees the chunks together, which ends the life of every block
 * still in use.
 */
#include "scripting/ScriptBlockPool.h"

#include <cstdlib>

void* ScriptBlockPool::allocate (size_t bytes) noexcept
{
    jassert (bytes > 0 && bytes <= largestBlock);
    const auto sizeClass = classOf (bytes);

    if (auto* reused = freeLists[sizeClass])
    {
        freeLists[sizeClass] = reused->next;
        return reused;
    }

    const auto blockBytes = sizeClass * granularity;

    if (cursor == nullptr || (size_t) (chunkEnd - cursor) < blockBytes)
    {
        // What is left of the old chunk is smaller than one block and stays unused.
        if (chunks.size() == chunks.capacity())
        {
            // Room in the list is made before the malloc, so push_back cannot throw in this
            // noexcept function with a chunk in hand.
            try
            {
                chunks.reserve (juce::jmax ((size_t) 64, chunks.size() * 2));
            }
            catch (const std::bad_alloc&)
            {
                return nullptr;
            }
        }

        auto* chunk = static_cast<char*> (std::malloc (chunkSize));

        if (chunk == nullptr)
            return nullptr;

        chunks.push_back (chunk);
        cursor = chunk;
        chunkEnd = chunk + chunkSize;
    }

    auto* block = cursor;
    cursor += blockBytes;
    return block;
}

void ScriptBlockPool::release (void* block, size_t bytes) noexcept
{
    if (block == nullptr)
        return;

    const auto sizeClass = classOf (bytes);
    auto* freed = static_cast<FreeBlock*> (block);
    // The link is stored in the released block itself, and bytes must give the same class as at
    // allocation.
    freed->next = freeLists[sizeClass];
    freeLists[sizeClass] = freed;
}

void ScriptBlockPool::releaseEverything() noexcept
{
    for (auto* chunk : chunks)
        std::free (chunk);

    chunks.clear();
    freeLists.fill (nullptr);
    cursor = nullptr;
    chunkEnd = nullptr;
}
