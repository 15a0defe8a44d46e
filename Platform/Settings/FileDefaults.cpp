#include "Platform/Settings/FileDefaults.h"

#include "Core/Clock.h"
#include "Platform/Log/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavirel {

namespace {

// Stored form: {"key": {"bool": true}} and the like, so that the kind survives a reload
// (JSON alone cannot tell 1 from 1.0, nor text from data).
QJsonObject encode(const DefaultsValue& value)
{
    struct Visitor {
        QJsonObject operator()(bool v) const { return { { "bool", v } }; }
        QJsonObject operator()(int64_t v) const { return { { "integer", QString::number(v) } }; }
        QJsonObject operator()(double v) const { return { { "double", v } }; }
        QJsonObject operator()(const QString& v) const { return { { "string", v } }; }
        QJsonObject operator()(const QByteArray& v) const { return { { "data", QString::fromLatin1(v.toBase64()) } }; }
    };
    return std::visit(Visitor { }, value);
}

std::optional<DefaultsValue> decode(const QJsonValue& json)
{
    if (!json.isObject() || json.toObject().size() != 1)
        return std::nullopt;
    const QJsonObject o = json.toObject();
    const QString kind = o.begin().key();
    const QJsonValue v = o.begin().value();
    if (kind == QLatin1String("bool") && v.isBool())
        return DefaultsValue(v.toBool());
    if (kind == QLatin1String("integer") && v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        if (ok)
            return DefaultsValue(int64_t(n));
    }
    if (kind == QLatin1String("double") && v.isDouble())
        return DefaultsValue(v.toDouble());
    if (kind == QLatin1String("string") && v.isString())
        return DefaultsValue(v.toString());
    if (kind == QLatin1String("data") && v.isString()) {
        auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return DefaultsValue(*decoded);
    }
    return std::nullopt;
}

} // namespace

QString FileDefaults::configFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/tavirel");
}

FileDefaults::FileDefaults(const QString& suiteName, const Clock& clock, const QString& folder)
    : clock_(clock)
{
    // A suite name is ours, not the user's, but keep it to one path component all the same.
    QString safeName = suiteName;
    safeName.replace(QLatin1Char('/'), QLatin1Char('_'));
    path_ = (folder.isEmpty() ? configFolder() : folder) + QLatin1Char('/') + safeName + QStringLiteral(".json");
    load();
}

void FileDefaults::load()
{
    QFile file(path_);
    if (!file.exists())
        return;
    // The suite then starts empty and its next write makes a new file: whatever could not be read
    // is moved out of the way first, so that write cannot replace it unseen.
    const auto keepAside = [this](const QString& reason) {
        const QString aside = path_ + QStringLiteral(".corrupt-")
            + QDateTime::fromSecsSinceEpoch(qint64(clock_.now()), QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        const bool moved = QFile::rename(path_, aside);
        Log::error("Defaults", QStringLiteral("Settings file %1 is unreadable (%2); %3 %4")
                                   .arg(path_, reason, moved ? QStringLiteral("kept it as") : QStringLiteral("could not move it to"), aside));
    };
    if (!file.open(QIODevice::ReadOnly)) {
        keepAside(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    const bool readFailed = file.error() != QFileDevice::NoError;
    const QString readError = file.errorString();
    file.close();
    if (readFailed) {
        keepAside(readError);
        return;
    }
    QJsonParseError error { };
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        keepAside(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a JSON object"));
        return;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it)
        if (auto v = decode(it.value()))
            values_[it.key()] = *v;
}

bool FileDefaults::save() const
{
    QJsonObject root;
    for (const auto& [key, value] : values_)
        root.insert(key, encode(value));
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // Written beside the real file and renamed over it, so a reader or a crash sees either the old
    // file or the new one, never half of one. No fsync: a setting may change on every step of a
    // gesture (the gamma level), and a disk flush on the main thread each time would stall the
    // gesture; the rename still replaces the file whole.
    const QString temporary = path_ + QStringLiteral(".tmp-%1").arg(QCoreApplication::applicationPid());
    QFile file(temporary);
    const auto fail = [&](const QString& why) {
        Log::error("Defaults", QStringLiteral("Cannot write settings file %1: %2").arg(path_, why));
        QFile::remove(temporary);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(file.errorString());
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(file.errorString());
    file.close();
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path_).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

std::optional<DefaultsValue> FileDefaults::value(const QString& key) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? std::nullopt : std::optional<DefaultsValue>(it->second);
}

void FileDefaults::setValue(const QString& key, const DefaultsValue& value)
{
    values_[key] = value;
    save();
}

void FileDefaults::remove(const QString& key)
{
    if (values_.erase(key))
        save();
}

} // namespace tavirel
