#pragma once

#include "Platform/Clipboard/Clipboard.h"

#include <map>

namespace tavirel {

// A clipboard in memory for tests and the UI lab; it can be told to refuse every write.
class MemoryClipboard final : public Clipboard {
public:
    bool setData(const QString& mimeType, const QByteArray& data) override;
    std::optional<QByteArray> data(const QString& mimeType) const override;

    void setRefusesWrites(bool refuses) { refusesWrites_ = refuses; }
    int writeCount() const { return writeCount_; }

private:
    std::map<QString, QByteArray> contents_;
    bool refusesWrites_ = false;
    int writeCount_ = 0;
};

} // namespace tavirel
