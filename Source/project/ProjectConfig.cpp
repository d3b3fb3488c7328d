/*
 * Defines the configuration record's defaulted constructor and destructor out of line.
 */
#include "project/ProjectConfig.h"

ProjectConfig::ProjectConfig() = default;
ProjectConfig::~ProjectConfig() = default;
