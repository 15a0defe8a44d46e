#include "Platform/Clipboard/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tavirel {

bool SystemClipboard::setData(const QString& mimeType, const QByteArray& data)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    auto* contents = new QMimeData;
    contents->setData(mimeType, data);
    // Takes the selection only when the window system grants it; a refused selection stays with its
    // previous owner, and the read-back below then sees that owner's contents, not ours.
    clipboard->setMimeData(contents, QClipboard::Clipboard);
    return this->data(mimeType) == data;
}

std::optional<QByteArray> SystemClipboard::data(const QString& mimeType) const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* contents = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!contents || !contents->hasFormat(mimeType))
        return std::nullopt;
    return contents->data(mimeType);
}

} // namespace tavirel
