/*
 * Holds the clipboard in memory and counts every write attempt, refused ones included; an accepted
 * write replaces the whole map.
 */
#include "Platform/Clipboard/MemoryClipboard.h"

namespace tavirel {

bool MemoryClipboard::setData(const QString& mimeType, const QByteArray& data)
{
    ++writeCount_;
    // The refused write still counted above and left the previous contents.
    if (refusesWrites_)
        return false;
    contents_ = { { mimeType, data } };
    return true;
}

std::optional<QByteArray> MemoryClipboard::data(const QString& mimeType) const
{
    const auto found = contents_.find(mimeType);
    if (found == contents_.end())
        return std::nullopt;
    return found->second;
}

} // namespace tavirel
