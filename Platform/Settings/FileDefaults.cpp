#include "Platform/Settings/FileDefaults.h"

#include "Core/Clock.h"
#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Log/Log.h"
#include "Platform/Settings/SettingsOwnership.h"
#include "Platform/Time/SystemClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <limits>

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

// The folder part of a path as it stands, "." and ".." and links left for the system to follow.
QString folderText(const QString& file)
{
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : file.left(slash);
}

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Names in a log line: the first few, and how many more there are.
QString someOf(const QStringList& keys)
{
    constexpr qsizetype shown = 8;
    if (keys.size() <= shown)
        return keys.join(QStringLiteral(", "));
    return QStringLiteral("%1 and %2 more").arg(keys.mid(0, shown).join(QStringLiteral(", "))).arg(keys.size() - shown);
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
    path_ = (folder.isEmpty() ? configFolder() : folder) + QLatin1Char('/') + fileName(suiteName);
    load();
}

QString FileDefaults::fileName(const QString& suiteName)
{
    // A suite name is ours, not the user's, but keep it to one path component all the same.
    QString safeName = suiteName;
    safeName.replace(QLatin1Char('/'), QLatin1Char('_'));
    return safeName + QStringLiteral(".json");
}

int FileDefaults::makeFolders(const QString& folder)
{
    // 0700: the settings are nobody else's business, and another user who could open the folder could
    // hold its lock. The mode is asked at mkdir, so no folder is ever open to others, even for a moment.
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) == 0 || errno == EEXIST)
        return 0;
    if (errno != ENOENT)
        return errno;
    const QString parent = folderText(folder);
    if (parent == folder)
        return ENOENT;
    if (const int error = makeFolders(parent))
        return error;
    return ::mkdir(name.constData(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

std::variant<QString, int> FileDefaults::resolvedFolder(const QString& file)
{
    char* resolved = ::realpath(QFile::encodeName(folderText(file)).constData(), nullptr);
    if (!resolved)
        return errno;
    const QString folder = QFile::decodeName(resolved);
    std::free(resolved);
    return folder;
}

FileDefaults& FileDefaults::standardSuite()
{
    static FileDefaults suite(QString::fromLatin1(standardSuiteName), SystemClock::shared());
    return suite;
}

void FileDefaults::load()
{
    // Settings that are not the user's own are neither read (they are another user's, or lead to one of
    // the user's files that is no settings file), nor cleaned, nor ever written.
    notOwn_ = SettingsOwnership::problem(path_);
    if (notOwn_) {
        Log::error("Defaults", QStringLiteral("Settings file %1 is not used, and nothing is saved: %2").arg(path_, *notOwn_));
        return;
    }
    removeStaleTemporaryFiles(path_);
    if (const QString target = writeTarget(); target != path_)
        removeStaleTemporaryFiles(target);
    const auto read = readFile();
    if (const QString* refused = std::get_if<QString>(&read)) {
        if (!refused->isEmpty())
            keepAside(*refused);
        return;
    }
    const QByteArray& bytes = std::get<QByteArray>(read);
    // Said as what it is: an empty file (a write cut short by a crash of the system) is no broken JSON.
    const QByteArray trimmed = bytes.trimmed();
    if (trimmed.isEmpty() || trimmed == "null") {
        keepAside(trimmed.isEmpty() ? QStringLiteral("it is empty and holds no settings")
                                    : QStringLiteral("it holds only null, no settings"));
        return;
    }
    QJsonParseError error { };
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        keepAside(error.error != QJsonParseError::NoError ? QStringLiteral("not valid JSON: %1").arg(error.errorString())
                                                          : QStringLiteral("not a JSON object"));
        return;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (auto v = decode(it.value())) {
            values_[it.key()] = *v;
            unused_.insert(it.key());
        } else
            unreadable_[it.key()] = it.value();
    }
    if (!unreadable_.empty()) {
        QStringList keys;
        for (const auto& [key, json] : unreadable_)
            keys.push_back(key);
        Log::warning("Defaults", QStringLiteral("Settings file %1 holds entries this version cannot read (%2); they are kept as they are")
                                     .arg(path_, keys.join(QStringLiteral(", "))));
    }
}

std::variant<QByteArray, QString> FileDefaults::readFile() const
{
    // Looked at before it is opened: opening a named pipe waits for a writer, and opening a device may
    // do something. A link is followed (a settings file kept elsewhere and linked here is fine).
    const QByteArray name = QFile::encodeName(path_);
    struct stat info { };
    if (::stat(name.constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return QString(); // nothing there (or a link to nothing): a first start
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    const auto refusal = [](const struct stat& st) -> QString {
        if (S_ISFIFO(st.st_mode))
            return QStringLiteral("it is a named pipe, not a regular file");
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            return QStringLiteral("it is a device, not a regular file");
        if (S_ISDIR(st.st_mode))
            return QStringLiteral("it is a folder, not a regular file");
        if (!S_ISREG(st.st_mode))
            return QStringLiteral("it is not a regular file");
        if (st.st_size > largestFileRead)
            return QStringLiteral("it is %1 MB, far more than a settings file holds")
                .arg(double(st.st_size) / (1024.0 * 1024.0), 0, 'f', 1);
        return { };
    };
    if (QString refused = refusal(info); !refused.isEmpty())
        return refused;
    // Non-blocking, and looked at again once open: what was looked at may have been replaced since.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    QByteArray bytes;
    QString problem;
    if (::fstat(fd, &info) != 0) {
        problem = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        problem = refusal(info);
    }
    if (problem.isEmpty()) {
        // Never more than the bound, whatever the file grows to while it is read.
        bytes.resize(qsizetype(largestFileRead) + 1);
        qsizetype filled = 0;
        while (filled < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                problem = QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
            if (n == 0)
                break;
            filled += n;
        }
        if (problem.isEmpty() && filled > largestFileRead)
            problem = QStringLiteral("it grew past %1 MB while it was read").arg(largestFileRead / (1024 * 1024));
        bytes.truncate(filled);
    }
    ::close(fd);
    if (!problem.isEmpty())
        return problem;
    return bytes;
}

void FileDefaults::keepAside(const QString& reason)
{
    // The suite then starts empty and its next write makes a new file: whatever could not be read is
    // moved out of the way first, to a name nothing else has, so that no write replaces it unseen.
    const QString stamp = path_ + QStringLiteral(".corrupt-")
        + QDateTime::fromSecsSinceEpoch(qint64(clock_.now()), QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QByteArray from = QFile::encodeName(path_);
    // What is moved is what stands at the path: a link is moved, not the file it names.
    QString what = QStringLiteral("file");
    if (struct stat there { }; ::lstat(from.constData(), &there) == 0) {
        if (S_ISLNK(there.st_mode))
            what = QStringLiteral("link");
        else if (S_ISDIR(there.st_mode))
            what = QStringLiteral("folder");
        else if (S_ISFIFO(there.st_mode))
            what = QStringLiteral("named pipe");
        else if (S_ISCHR(there.st_mode) || S_ISBLK(there.st_mode))
            what = QStringLiteral("device");
        else if (!S_ISREG(there.st_mode))
            what = QStringLiteral("special file");
    }
    QString why = QStringLiteral("no free name");
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString aside = attempt == 1 ? stamp : stamp + QStringLiteral("-%1").arg(attempt);
        const QByteArray to = QFile::encodeName(aside);
        int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot refuse to replace: look first, then rename.
            struct stat taken { };
            if (::lstat(to.constData(), &taken) == 0) {
                errno = EEXIST;
            } else {
                result = ::rename(from.constData(), to.constData());
            }
        }
        if (result == 0) {
            Log::error("Defaults", QStringLiteral("Settings file %1 is unreadable (%2); kept it as %3").arg(path_, reason, aside));
            keptAside_ = KeptAside { path_, aside, reason, what, { } };
            return;
        }
        if (errno != EEXIST) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
    }
    memoryOnly_ = true;
    keptAside_ = KeptAside { path_, { }, reason, what, why };
    Log::error("Defaults", QStringLiteral("Settings file %1 is unreadable (%2) and cannot be moved aside (%3); it is left as it is, "
                                          "and settings changed now are kept in memory only")
                               .arg(path_, reason, why));
}

void FileDefaults::removeStaleTemporaryFiles(const QString& file) const
{
    // Where the system finds the file: a folder named through a link and ".." is not where the text,
    // cleaned as text, would put it.
    const auto resolved = resolvedFolder(file);
    if (!std::holds_alternative<QString>(resolved))
        return;
    const QString prefix = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral(".tmp-");
    const QDir folder(std::get<QString>(resolved));
    for (const QString& name : folder.entryList({ prefix + QLatin1Char('*') }, QDir::Files | QDir::Hidden | QDir::System)) {
        const QStringView digits = QStringView(name).mid(prefix.size());
        bool ok = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
        const qint64 pid = ok ? digits.toLongLong(&ok) : 0;
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
            continue; // not a name this class makes
        // A process that still runs may be writing it; one of another user counts as running.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        if (QFile::remove(folder.filePath(name)))
            Log::info("Defaults", QStringLiteral("Removed %1, left by a write that never finished").arg(folder.filePath(name)));
    }
}

QString FileDefaults::writeTarget() const
{
    return linkTarget(path_);
}

QString FileDefaults::linkTarget(const QString& path, QString* foreignLink)
{
    // Followed link by link, as the system does, so that a relative link counts from its own folder.
    QString current = path;
    for (int hop = 0; hop < 40; ++hop) {
        const QByteArray name = QFile::encodeName(current);
        struct stat info { };
        if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        if (foreignLink && foreignLink->isEmpty() && info.st_uid != ::geteuid())
            *foreignLink = current;
        QByteArray named(qsizetype(info.st_size > 0 ? info.st_size : 4095) + 1, Qt::Uninitialized);
        const ssize_t length = ::readlink(name.constData(), named.data(), size_t(named.size()));
        if (length <= 0 || length >= named.size())
            return current;
        named.truncate(length);
        const QString next = QFile::decodeName(named);
        current = QDir::isAbsolutePath(next) ? next : folderText(current) + QLatin1Char('/') + next;
    }
    return current; // a loop of links: the rename then fails with the system's reason
}

std::variant<QByteArray, QString> FileDefaults::encodeAll()
{
    const auto encodeWith = [this] {
        QJsonObject root;
        for (const auto& [key, json] : unreadable_)
            root.insert(key, json);
        for (const auto& [key, value] : values_)
            root.insert(key, encode(value));
        // Compact: an indented deep entry grows with the square of its depth.
        return QJsonDocument(root).toJson(QJsonDocument::Compact);
    };
    const auto leaveOut = [this](const QStringList& keys, const char* which) {
        Log::warning("Defaults", QStringLiteral("Settings file %1 would grow past %2 MB; the entries %3 (%4) are left out")
                                     .arg(path_)
                                     .arg(largestFileRead / (1024 * 1024))
                                     .arg(QLatin1String(which), someOf(keys)));
    };
    QByteArray bytes = encodeWith();
    // A file too large to read at the next start would cost every setting and the statistics: the
    // entries of another version go instead, whatever their shape. First those this version cannot
    // read; then those it has never asked for (a version that stores numbers it writes out longer
    // leaves a file that grows when written back).
    if (bytes.size() > largestFileRead && !unreadable_.empty()) {
        QStringList keys;
        for (const auto& [key, json] : unreadable_)
            keys.push_back(key);
        leaveOut(keys, "this version cannot read");
        unreadable_.clear();
        bytes = encodeWith();
    }
    if (bytes.size() > largestFileRead && !unused_.empty()) {
        QStringList keys;
        for (const QString& key : unused_) {
            keys.push_back(key);
            values_.erase(key);
        }
        leaveOut(keys, "this version does not use");
        unused_.clear();
        bytes = encodeWith();
    }
    if (bytes.size() > largestFileRead)
        return QStringLiteral("the settings would take more than %1 MB, more than Tavirel reads back at start")
            .arg(largestFileRead / (1024 * 1024));
    return bytes;
}

bool FileDefaults::save()
{
    if (memoryOnly_ || notOwn_)
        return false;
    const auto refuse = [this](const QString& why) {
        Log::error("Defaults", QStringLiteral("Cannot write settings file %1: %2").arg(path_, why));
        reportWriteFailure({ path_, why });
        return false;
    };
    if (writeGuard_) {
        if (const auto refused = writeGuard_())
            return refuse(*refused);
    }
    if (const auto notOwn = SettingsOwnership::problem(path_))
        return refuse(*notOwn);
    const auto encoded = encodeAll();
    if (const QString* tooLarge = std::get_if<QString>(&encoded))
        return refuse(*tooLarge);
    const QByteArray& bytes = std::get<QByteArray>(encoded);
    // The settings folder may not be there yet (or any more): it is made again, but never the folder
    // of a file that a link names elsewhere.
    makeFolders(folderText(path_));
    const QString target = writeTarget();
    // Written beside the file it replaces and renamed over it, so a reader or a crash sees either the
    // old file or the new one, never half of one. No fsync: a setting may change on every step of a
    // gesture (the gamma level), and a disk flush on the main thread each time would stall the
    // gesture; the rename still replaces the file whole.
    const QString temporary = target + QStringLiteral(".tmp-%1").arg(QCoreApplication::applicationPid());
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const auto fail = [&](int error) {
        // The system's own words ("No space left on device"), which a buffered file's error text loses.
        ::unlink(temporaryName.constData());
        return refuse(writeFailure(target, systemText(error)));
    };
    // A new file is its owner's alone (0600); one that exists keeps its mode, below.
    OwnedDescriptor file(::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.isOpen())
        return fail(errno);
    // The file keeps the mode it had (a file kept private stays private).
    struct stat old { };
    if (::stat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode)
        && ::fchmod(file.get(), old.st_mode & 07777) != 0) {
        const int error = errno;
        file.reset();
        return fail(error);
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(file.get(), bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            file.reset();
            return fail(error);
        }
        written += n;
    }
    // Some file systems say only now that the data found no room.
    if (file.close() != 0 && errno != EINTR)
        return fail(errno);
    if (::rename(temporaryName.constData(), QFile::encodeName(target).constData()) != 0)
        return fail(errno);
    reportWriteSuccess();
    return true;
}

std::optional<QString> FileDefaults::folderWriteProblem(const QString& settingsFolder)
{
    // A new file goes into the folder and is renamed over the old one: the folder must take it (the
    // old file's own mode does not matter). A folder not there (the program's lock makes it at start
    // where it can; a suite alone leaves it to its first write) is made by the write, in the nearest
    // folder that exists: that one must take it. Nothing is made by asking.
    QString folder = settingsFolder;
    struct stat info { };
    while (::stat(QFile::encodeName(folder).constData(), &info) != 0) {
        const QString parent = folderText(folder);
        if (errno != ENOENT || parent == folder)
            return QStringLiteral("its folder cannot be created: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        folder = parent;
    }
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("its folder cannot be created: %1 is not a folder").arg(folder);
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
}

QString FileDefaults::writeFailure(const QString& target, const QString& reason) const
{
    if (target == path_)
        return reason;
    // The link is not what refused: the folder of the file it names is.
    const auto folder = resolvedFolder(target);
    const QString* resolved = std::get_if<QString>(&folder);
    return QStringLiteral("it links into %1: %2").arg(resolved ? *resolved : folderText(target), reason);
}

std::optional<Defaults::WriteProblem> FileDefaults::writeProblem() const
{
    if (memoryOnly_)
        return WriteProblem { path_, QStringLiteral("it could not be read, and is left as it is") };
    if (const auto notOwn = notOwn_ ? notOwn_ : SettingsOwnership::problem(path_))
        return WriteProblem { path_, *notOwn };
    const QString target = writeTarget();
    if (target == path_) {
        if (const auto problem = folderWriteProblem(folderText(path_)))
            return WriteProblem { path_, *problem };
        return std::nullopt;
    }
    // Where the settings file is a link, the file is written in the folder of the file it names, as
    // the system reaches it; that folder is never made.
    const auto folder = resolvedFolder(target);
    if (const int* error = std::get_if<int>(&folder))
        return WriteProblem { path_, writeFailure(target, systemText(*error)) };
    if (::access(QFile::encodeName(std::get<QString>(folder)).constData(), W_OK | X_OK) != 0)
        return WriteProblem { path_, writeFailure(target, systemText(errno)) };
    return std::nullopt;
}

std::optional<DefaultsValue> FileDefaults::value(const QString& key) const
{
    unused_.erase(key); // asked for: this version's own, which never gives way
    const auto it = values_.find(key);
    return it == values_.end() ? std::nullopt : std::optional<DefaultsValue>(it->second);
}

void FileDefaults::setValue(const QString& key, const DefaultsValue& value)
{
    values_[key] = value;
    unreadable_.erase(key);
    unused_.erase(key);
    save();
}

void FileDefaults::remove(const QString& key)
{
    unused_.erase(key);
    const bool removed = values_.erase(key) > 0;
    if (unreadable_.erase(key) > 0 || removed)
        save();
}

} // namespace tavirel
