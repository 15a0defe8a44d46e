#pragma once

#include "Core/UsageStats.h"

#include <QByteArray>
#include <QImage>

#include <optional>

namespace tavirel {

class Clipboard;

// The share card as a picture others can paste: rendered off screen at scale 1, so it is exactly
// 1200 × 630 pixels whatever the screen's scale. Main thread only.
namespace UsageStatsShareImage {

inline constexpr const char* pngMimeType = "image/png";

// The card as an image; a null image when one cannot be made.
QImage image(const UsageStats& stats);
// The card as PNG bytes; nothing when rendering or encoding fails.
std::optional<QByteArray> pngData(const UsageStats& stats);

// Puts the card on `clipboard` as image/png and answers whether it is really there. The clipboard
// is touched only once the PNG exists, and its old contents stay when it refuses the image.
bool copyToClipboard(const UsageStats& stats, Clipboard& clipboard);
// The same for PNG bytes already made (nothing: answers false and leaves the clipboard alone).
bool copyPng(const std::optional<QByteArray>& png, Clipboard& clipboard);

} // namespace UsageStatsShareImage

} // namespace tavirel
