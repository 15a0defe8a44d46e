#include "Core/UILabConfiguration.h"

#include <cstdlib>

namespace tavirel {

bool UILabConfiguration::isSnapshot()
{
    return std::getenv("TAVIREL_UI_LAB_SNAPSHOT") != nullptr;
}

} // namespace tavirel
