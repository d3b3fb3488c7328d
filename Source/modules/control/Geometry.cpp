#include "modules/control/Geometry.h"

#include <utility>

Geometry::Geometry (std::vector<float> vertexData, std::vector<int> indexData)
    : vertexCount (static_cast<int> (vertexData.size() / floatsPerVertex)),
      indexCount (static_cast<int> (indexData.size())),
      vertices (std::move (vertexData)),
      indices (std::move (indexData))
{
}
