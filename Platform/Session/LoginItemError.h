#pragma once

#include <QString>

#include <stdexcept>

namespace tavirel {

// Why the login item could not be registered or unregistered. what() is the text form.
class LoginItemError : public std::runtime_error {
public:
    enum class Code {
        folderNotCreated, // the autostart folder could not be made
        notWritten,       // the desktop entry could not be written
        notRemoved,       // the desktop entry could not be removed
    };

    LoginItemError(Code code, const QString& path, const QString& reason);

    Code code() const { return code_; }
    QString path() const { return path_; }
    QString reason() const { return reason_; }
    QString description() const { return QString::fromUtf8(what()); }

    static QString textFor(Code code, const QString& path, const QString& reason);

private:
    Code code_;
    QString path_;
    QString reason_;
};

} // namespace tavirel
