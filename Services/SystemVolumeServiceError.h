#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <string>

namespace tavirel {

// The failures of SystemVolumeService. Its text form (what(), description()) is the case name, with
// the platform status in parentheses for audioHardwareError, e.g. "audioHardwareError(-50)".
class SystemVolumeServiceError final : public std::exception {
public:
    enum class Kind { audioHardwareError, noDefaultOutputDevice, propertyUnavailable };

    static SystemVolumeServiceError audioHardwareError(int32_t status);
    static SystemVolumeServiceError noDefaultOutputDevice();
    static SystemVolumeServiceError propertyUnavailable();

    Kind kind() const { return kind_; }
    // The platform status of audioHardwareError; 0 for the other cases.
    int32_t status() const { return status_; }
    QString description() const { return QString::fromStdString(text_); }
    const char* what() const noexcept override { return text_.c_str(); }

    friend bool operator==(const SystemVolumeServiceError& a, const SystemVolumeServiceError& b)
    {
        return a.kind_ == b.kind_ && a.status_ == b.status_;
    }

private:
    SystemVolumeServiceError(Kind kind, int32_t status);

    Kind kind_;
    int32_t status_;
    std::string text_;
};

} // namespace tavirel
