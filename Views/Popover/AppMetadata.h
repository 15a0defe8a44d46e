#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace tavirel {

// The program's own facts as the about page shows them.
namespace AppMetadata {

// The key of the version meant for people in the program's information.
inline constexpr const char* shortVersionKey = "CFBundleShortVersionString";

// The text under `shortVersionKey` when `information` exists and holds text there (an empty text
// included), else "—".
QString marketingVersion(const std::optional<QVariantMap>& information);
// The same for this program: its information holds the version it was built as.
QString marketingVersion();
// This program's information: the build's version under `shortVersionKey`.
QVariantMap applicationInformation();

} // namespace AppMetadata

} // namespace tavirel
