#pragma once

#include <QString>

#include <stdexcept>

namespace tavirel {

// Why the login item could not be registered or unregistered, and what the person can do about it
// (`remedy`, a whole sentence, or empty). what() is the text form: the two together.
class LoginItemError : public std::runtime_error {
public:
    enum class Code {
        folderNotCreated, // the autostart folder could not be made
        notWritten,       // the desktop entry could not be written
        notRemoved,       // the desktop entry could not be removed
        notRead,          // whether the desktop entry is there cannot be told: its folder is not used, or it
                          // cannot be read
    };

    LoginItemError(Code code, const QString& path, const QString& reason, const QString& remedy = { });

    Code code() const { return code_; }
    QString path() const { return path_; }
    QString reason() const { return reason_; }
    QString remedy() const { return remedy_; }
    QString description() const { return QString::fromUtf8(what()); }

    static QString textFor(Code code, const QString& path, const QString& reason, const QString& remedy = { });

private:
    Code code_;
    QString path_;
    QString reason_;
    QString remedy_;
};

} // namespace tavirel
