#pragma once

#include <QString>

#include <string_view>

namespace tavirel {

// The settings enumerations keep their titles and symbols as UTF-8 views; the tour shows them as
// QStrings.
inline QString onboardingText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace tavirel
