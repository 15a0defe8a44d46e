/*
 * Renders the share card off screen into its own 1200 × 630 image, encodes it as PNG through an
 * in-memory buffer, and offers those bytes to the clipboard as image/png. Each step answers null
 * or nothing on failure, and the next step stops there, so the clipboard is reached only with real
 * PNG bytes.
 */
#include "Views/Stats/UsageStatsShareImage.h"

#include "Platform/Clipboard/Clipboard.h"
#include "Views/Stats/UsageStatsShareCard.h"

#include <QBuffer>
#include <QPainter>

namespace tavirel::UsageStatsShareImage {

QImage image(const UsageStats& stats)
{
    // An image of its own, not the screen's backing store: one pixel per point at any scale.
    QImage out(UsageStatsShareCard::cardSize, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    // With a ratio of 1, the card's point coordinates map one to one onto pixels.
    out.setDevicePixelRatio(1.0);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    if (!painter.isActive())
        return QImage();
    UsageStatsShareCard::paint(painter, stats);
    painter.end();
    return out;
}

std::optional<QByteArray> pngData(const UsageStats& stats)
{
    const QImage rendered = image(stats);
    if (rendered.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // An empty result also counts as failure, so no empty PNG reaches the clipboard.
    if (!buffer.open(QIODevice::WriteOnly) || !rendered.save(&buffer, "PNG") || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

bool copyToClipboard(const UsageStats& stats, Clipboard& clipboard)
{
    return copyPng(pngData(stats), clipboard);
}

bool copyPng(const std::optional<QByteArray>& png, Clipboard& clipboard)
{
    if (!png)
        return false;
    // The answer is the clipboard's own report of whether it took the data.
    return clipboard.setData(QString::fromLatin1(pngMimeType), *png);
}

} // namespace tavirel::UsageStatsShareImage
