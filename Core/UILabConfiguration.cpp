#include "Core/UILabConfiguration.h"

#include <cstdlib>
#include <cstring>

namespace tavirel {

bool UILabConfiguration::isEnabled()
{
    const char* value = std::getenv("TAVIREL_UI_LAB");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

bool UILabConfiguration::isSnapshot()
{
    return std::getenv("TAVIREL_UI_LAB_SNAPSHOT") != nullptr;
}

} // namespace tavirel
