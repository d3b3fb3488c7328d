/*
 * Stamps each newly constructed mesh with a number from one process-wide atomic counter, starting
 * at 1, and moves finished meshes into shared ownership.
 */
#include "modules/control/Geometry.h"

#include <atomic>
#include <utility>

namespace
{
    std::uint64_t nextIdentity() noexcept
    {
        static std::atomic<std::uint64_t> counter { 0 };
        return ++counter;
    }
}

Geometry::Geometry()
    : identity (nextIdentity())
{
}

// The counts are declared before the vectors and so initialised first, while the arguments still
// hold their data; reordering the members would break this.
Geometry::Geometry (std::vector<float> vertexData, std::vector<std::uint32_t> indexData)
    : identity (nextIdentity()),
      vertexCount (static_cast<int> (vertexData.size() / floatsPerVertex)),
      indexCount (static_cast<int> (indexData.size())),
      vertices (std::move (vertexData)),
      indices (std::move (indexData))
{
}

std::shared_ptr<const Geometry> Geometry::share (Geometry&& built)
{
    // The move copies the const identity, so the shared mesh keeps the number given to built.
    return std::make_shared<const Geometry> (std::move (built));
}
