#pragma once

#include <QString>

#include <string_view>

namespace tavirel {

// The core library keeps its titles, symbols and stored names as UTF-8 views; what shows them or hands
// them to Qt needs a QString.
inline QString textFromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace tavirel
