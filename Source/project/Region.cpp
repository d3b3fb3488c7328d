#include "project/Region.h"

Region::Region() = default;
Region::~Region() = default;
