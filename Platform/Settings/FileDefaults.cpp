#include "Platform/Settings/FileDefaults.h"

#include "Core/Clock.h"
#include "Core/StoredKeys.h"
#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathName.h"
#include "Platform/Log/Log.h"
#include "Platform/Settings/SettingsOwnership.h"
#include "Platform/Time/SystemClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <limits>
#include <string_view>
#include <vector>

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

// The compact text of one entry, "key":value, as the whole document writes it.
QByteArray entryText(const QString& key, const QJsonValue& value)
{
    QJsonObject one;
    one.insert(key, value);
    const QByteArray text = QJsonDocument(one).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

// The end of the JSON string that starts at `at` (past its closing quote).
qsizetype stringEnd(const QByteArray& text, qsizetype at)
{
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

// The entries of a compact JSON object's text, each "key":value, in the order written. One encoding of
// the whole object, cut at its top-level commas, costs far less than an encoding of each entry.
std::vector<QByteArray> entriesOf(const QByteArray& compact)
{
    std::vector<QByteArray> entries;
    if (compact.size() <= 2 || compact.front() != '{' || compact.back() != '}')
        return entries;
    const qsizetype end = compact.size() - 1;
    qsizetype start = 1;
    int depth = 0;
    for (qsizetype i = 1; i < end; ++i) {
        const char c = compact[i];
        if (c == '"') {
            i = stringEnd(compact, i) - 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 0) {
            entries.push_back(compact.mid(start, i - start));
            start = i + 1;
        }
    }
    entries.push_back(compact.mid(start, end - start));
    return entries;
}

// Whether the key is one of this version's (StoredKeys). Asked of every entry near the bound, tens of
// thousands at a time: a key of ASCII is spelled out on the stack rather than in a new UTF-8 copy.
bool isOwnKey(const QString& key)
{
    std::array<char, 128> ascii;
    bool plain = key.size() <= qsizetype(ascii.size());
    for (qsizetype i = 0; plain && i < key.size(); ++i) {
        const char16_t c = key[i].unicode();
        plain = c < 0x80;
        ascii[size_t(i)] = char(c);
    }
    if (plain)
        return StoredKeys::isOwn(std::string_view(ascii.data(), size_t(key.size())));
    const QByteArray utf8 = key.toUtf8();
    return StoredKeys::isOwn(std::string_view(utf8.constData(), size_t(utf8.size())));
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
QString someOf(const QStringList& firstKeys, qsizetype count)
{
    constexpr qsizetype shown = 8;
    if (count <= shown)
        return firstKeys.join(QStringLiteral(", "));
    return QStringLiteral("%1 and %2 more").arg(firstKeys.mid(0, shown).join(QStringLiteral(", "))).arg(count - shown);
}

} // namespace

QString FileDefaults::configFolder()
{
    // The variables' bytes as they are: a folder named in bytes that are not UTF-8 is still that folder.
    QString base = PathName::environment("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        const QString home = PathName::environment("HOME");
        base = (home.isEmpty() ? QDir::rootPath() : QDir::cleanPath(home)) + QStringLiteral("/.config");
    }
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
    const QByteArray name = PathName::toBytes(folder);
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
    char* resolved = ::realpath(PathName::toBytes(folderText(file)).constData(), nullptr);
    if (!resolved)
        return errno;
    const QString folder = PathName::fromBytes(resolved);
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
    const std::vector<QByteArray> texts = entriesOf(QJsonDocument(root).toJson(QJsonDocument::Compact));
    const bool cut = qsizetype(texts.size()) == root.size();
    qsizetype index = 0;
    for (auto it = root.begin(); it != root.end(); ++it, ++index) {
        if (auto v = decode(it.value())) {
            values_[it.key()] = *v;
            unreadable_.erase(it.key());
        } else {
            unreadable_[it.key()] = it.value();
            values_.erase(it.key());
        }
        // Written back as it stood until it changes.
        setEncoded(it.key(), cut ? texts[size_t(index)] : entryText(it.key(), it.value()));
    }
    if (!unreadable_.empty()) {
        QStringList keys;
        for (auto it = unreadable_.begin(); it != unreadable_.end() && keys.size() < 8; ++it)
            keys.push_back(it->first);
        Log::warning("Defaults", QStringLiteral("Settings file %1 holds entries this version cannot read (%2); they are kept as they are")
                                     .arg(path_, someOf(keys, qsizetype(unreadable_.size()))));
    }
}

std::variant<QByteArray, QString> FileDefaults::readFile() const
{
    // Looked at before it is opened: opening a named pipe waits for a writer, and opening a device may
    // do something. A link is followed (a settings file kept elsewhere and linked here is fine).
    const QByteArray name = PathName::toBytes(path_);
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
            return QStringLiteral("it is %1 bytes, larger than the 1 MB (%2 bytes) a settings file may hold")
                .arg(qint64(st.st_size))
                .arg(largestFileRead);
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
    const QByteArray from = PathName::toBytes(path_);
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
        const QByteArray to = PathName::toBytes(aside);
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
    // In bytes, as the names stand: a folder whose name is not UTF-8 is still swept.
    const QString folder = std::get<QString>(resolved);
    const QByteArray prefix = PathName::toBytes(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1)) + ".tmp-";
    DIR* entries = ::opendir(PathName::toBytes(folder).constData());
    if (!entries)
        return;
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix))
            continue;
        const QByteArray digits = name.mid(prefix.size());
        bool ok = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        const qint64 pid = ok ? digits.toLongLong(&ok) : 0;
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
            continue; // not a name this class makes
        // A process that still runs may be writing it; one of another user counts as running.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        struct stat info { };
        if (::fstatat(::dirfd(entries), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode))
            continue;
        if (::unlinkat(::dirfd(entries), name.constData(), 0) == 0)
            Log::info("Defaults", QStringLiteral("Removed %1/%2, left by a write that never finished").arg(folder, PathName::fromBytes(name)));
    }
    ::closedir(entries);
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
        const QByteArray name = PathName::toBytes(current);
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
        const QString next = PathName::fromBytes(named);
        current = QDir::isAbsolutePath(next) ? next : folderText(current) + QLatin1Char('/') + next;
    }
    return current; // a loop of links: the rename then fails with the system's reason
}

void FileDefaults::setEncoded(const QString& key, QByteArray text)
{
    dropEncoded(key);
    encodedSize_ += text.size();
    encoded_.emplace(key, std::move(text));
}

void FileDefaults::dropEncoded(const QString& key)
{
    if (const auto it = encoded_.find(key); it != encoded_.end()) {
        encodedSize_ -= it->second.size();
        encoded_.erase(it);
    }
}

std::variant<QByteArray, QString> FileDefaults::encodeAll()
{
    // The size is known before anything is encoded: the entries' texts, the commas between them and
    // the braces around them.
    const auto sizeOf = [](qint64 entries, qint64 bytes) { return 2 + bytes + std::max<qint64>(0, entries - 1); };
    qint64 size = sizeOf(qint64(encoded_.size()), encodedSize_);
    if (size <= largestFileRead)
        return joinedEntries(size);
    // A file too large to read at the next start would cost every setting and the statistics: copies
    // go instead. First the entries of another version, whatever their shape: those this version cannot
    // read, then the rest (a version that stores numbers it writes out longer leaves a file that grows
    // when written back). Then the statistics kept aside as damaged, oldest first and only as many as
    // it takes: each is a copy of a record that no longer counts, and damage repeated at every start
    // must not cost the settings. A setting of this version's own stays, read this run or not.
    const auto givesWay = [this](const QString& key) { return !written_.count(key) && !isOwnKey(key); };
    // One pass over the entries, the three maps walked side by side (their keys sort alike, and every
    // key of the other two is one of encoded_'s): each entry is sized from the text already kept and
    // told readable or not by position, with nothing encoded or looked up. Tens of thousands of entries
    // may have to go.
    struct Foreign {
        std::vector<std::map<QString, QByteArray>::iterator> texts;
        QStringList keys; // the first few, for the log
        qsizetype count = 0;
        qint64 bytes = 0;
    };
    Foreign unreadable;
    Foreign readable;
    std::vector<std::map<QString, QJsonValue>::iterator> unreadableEntries;
    std::vector<std::map<QString, DefaultsValue>::iterator> readableEntries;
    std::vector<std::map<QString, QByteArray>::iterator> keptStatistics;
    const QString keptPrefix = QString::fromLatin1(StoredKeys::usageStatsKeptAsidePrefix);
    auto value = values_.begin();
    auto json = unreadable_.begin();
    for (auto text = encoded_.begin(); text != encoded_.end(); ++text) {
        const bool isReadable = value != values_.end() && value->first == text->first;
        const auto readableAt = value;
        const auto unreadableAt = json;
        if (isReadable)
            ++value;
        else if (json != unreadable_.end() && json->first == text->first)
            ++json;
        if (!givesWay(text->first)) {
            if (text->first.size() > keptPrefix.size() && text->first.startsWith(keptPrefix))
                keptStatistics.push_back(text);
            continue;
        }
        Foreign& foreign = isReadable ? readable : unreadable;
        foreign.texts.push_back(text);
        if (foreign.keys.size() < 8)
            foreign.keys.push_back(text->first);
        ++foreign.count;
        foreign.bytes += text->second.size();
        if (isReadable)
            readableEntries.push_back(readableAt);
        else
            unreadableEntries.push_back(unreadableAt);
    }
    qint64 entries = qint64(encoded_.size());
    qint64 bytes = encodedSize_;
    const auto giveUp = [&](qsizetype count, qint64 gone) {
        entries -= count;
        bytes -= gone;
        size = sizeOf(entries, bytes);
    };
    const bool unreadableGone = unreadable.count > 0;
    if (unreadableGone)
        giveUp(unreadable.count, unreadable.bytes);
    const bool readableGone = size > largestFileRead && readable.count > 0;
    if (readableGone)
        giveUp(readable.count, readable.bytes);
    std::sort(keptStatistics.begin(), keptStatistics.end(), [](const auto& a, const auto& b) {
        return StoredKeys::keptAsideEarlier(a->first.toStdString(), b->first.toStdString());
    });
    size_t keptGone = 0;
    for (; size > largestFileRead && keptGone < keptStatistics.size(); ++keptGone)
        giveUp(1, keptStatistics[keptGone]->second.size());
    if (size > largestFileRead)
        return tooLargeText();
    // It fits: only now is anything given up.
    const auto leaveOut = [this](const QStringList& keys, qsizetype count, const QString& which) {
        Log::warning("Defaults", QStringLiteral("Settings file %1 would grow past %2 MB; the entries %3 (%4) are left out")
                                     .arg(path_)
                                     .arg(largestFileRead / (1024 * 1024))
                                     .arg(which, someOf(keys, count)));
    };
    const auto forget = [this](const std::vector<std::map<QString, QByteArray>::iterator>& texts) {
        for (const auto& at : texts) {
            encodedSize_ -= at->second.size();
            encoded_.erase(at);
        }
    };
    if (unreadableGone) {
        leaveOut(unreadable.keys, unreadable.count, QStringLiteral("of another version that this version cannot read"));
        for (const auto& at : unreadableEntries)
            unreadable_.erase(at);
        forget(unreadable.texts);
    }
    if (readableGone) {
        leaveOut(readable.keys, readable.count, QStringLiteral("of another version"));
        for (const auto& at : readableEntries)
            values_.erase(at);
        forget(readable.texts);
    }
    if (keptGone > 0) {
        keptStatistics.resize(keptGone);
        QStringList keys;
        for (const auto& at : keptStatistics) {
            keys.push_back(at->first);
            values_.erase(at->first);
            unreadable_.erase(at->first);
        }
        leaveOut(keys, qsizetype(keys.size()), QStringLiteral("of the oldest statistics kept aside as damaged"));
        forget(keptStatistics);
    }
    return joinedEntries(size);
}

QByteArray FileDefaults::joinedEntries(qint64 size) const
{
    // Compact: an indented deep entry grows with the square of its depth.
    QByteArray bytes;
    bytes.reserve(size);
    bytes += '{';
    for (const auto& [key, text] : encoded_) {
        if (bytes.size() > 1)
            bytes += ',';
        bytes += text;
    }
    bytes += '}';
    return bytes;
}

QString FileDefaults::tooLargeText() const
{
    // Said with what fills the file, so that the person knows what to clear: the largest of this
    // version's own entries, a family (the levels of many displays) counted as one.
    struct Filler {
        QString words;
        qint64 bytes = 0;
        qsizetype count = 0;
    };
    std::map<QString, Filler> fillers;
    const QString gammaPrefix = QString::fromLatin1(StoredKeys::gammaBrightnessPrefix);
    const QString keptPrefix = QString::fromLatin1(StoredKeys::usageStatsKeptAsidePrefix);
    for (const auto& [key, text] : encoded_) {
        if ((!written_.count(key) && !isOwnKey(key)) || key.startsWith(keptPrefix))
            continue; // gives way before a refusal
        const QString group = key.startsWith(gammaPrefix) ? gammaPrefix : key;
        Filler& filler = fillers[group];
        filler.bytes += text.size();
        ++filler.count;
    }
    std::vector<Filler> largest;
    qint64 total = 0;
    for (auto& [group, filler] : fillers) {
        total += filler.bytes;
        if (group == QLatin1String(StoredKeys::usageStats))
            filler.words = QStringLiteral("the usage statistics");
        else if (group == gammaPrefix)
            filler.words = filler.count == 1 ? QStringLiteral("the brightness level of 1 display")
                                             : QStringLiteral("the brightness levels of %1 displays").arg(filler.count);
        else
            filler.words = QStringLiteral("the setting \u201c%1\u201d").arg(group);
        largest.push_back(filler);
    }
    std::sort(largest.begin(), largest.end(), [](const Filler& a, const Filler& b) { return a.bytes > b.bytes; });
    // The largest, until they make up more than half of the file (at most three).
    QStringList named;
    qint64 namedBytes = 0;
    for (size_t i = 0; i < largest.size() && i < 3 && namedBytes * 2 <= total; ++i) {
        named.push_back(QStringLiteral("%1 (%2 KB)").arg(largest[i].words).arg((largest[i].bytes + 1023) / 1024));
        namedBytes += largest[i].bytes;
    }
    QString text = QStringLiteral("the settings would take more than %1 MB, more than Tavirel reads back at start")
                       .arg(largestFileRead / (1024 * 1024));
    if (!named.isEmpty())
        text += QStringLiteral("; most of it is ") + named.join(QStringLiteral(", "));
    return text;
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
    const int folderError = makeFolders(folderText(path_));
    const QString target = writeTarget();
    // Written beside the file it replaces and renamed over it, so a reader or a crash sees either the
    // old file or the new one, never half of one. No fsync: a setting may change on every step of a
    // gesture (the gamma level), and a disk flush on the main thread each time would stall the
    // gesture; the rename still replaces the file whole.
    const QString temporary = target + QStringLiteral(".tmp-%1").arg(QCoreApplication::applicationPid());
    const QByteArray temporaryName = PathName::toBytes(temporary);
    const auto fail = [&](int error) {
        // The system's own words ("No space left on device"), which a buffered file's error text loses.
        ::unlink(temporaryName.constData());
        return refuse(writeFailure(target, systemText(error)));
    };
    // A new file is its owner's alone (0600); one that exists keeps its mode, below.
    OwnedDescriptor file(::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    // A folder that could not be made is why there is none to write in: said as the system said it
    // then ("Permission denied"), not as the missing folder ("No such file or directory").
    if (!file.isOpen())
        return fail(errno == ENOENT && folderError != 0 && target == path_ ? folderError : errno);
    // The file keeps the mode it had (a file kept private stays private).
    struct stat old { };
    if (::stat(PathName::toBytes(target).constData(), &old) == 0 && S_ISREG(old.st_mode)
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
    if (::rename(temporaryName.constData(), PathName::toBytes(target).constData()) != 0)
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
    while (::stat(PathName::toBytes(folder).constData(), &info) != 0) {
        const QString parent = folderText(folder);
        if (errno != ENOENT || parent == folder)
            return QStringLiteral("its folder cannot be created: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        folder = parent;
    }
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("its folder cannot be created: %1 is not a folder").arg(folder);
    if (::access(PathName::toBytes(folder).constData(), W_OK | X_OK) != 0)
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
    if (::access(PathName::toBytes(std::get<QString>(folder)).constData(), W_OK | X_OK) != 0)
        return WriteProblem { path_, writeFailure(target, systemText(errno)) };
    return std::nullopt;
}

std::optional<DefaultsValue> FileDefaults::value(const QString& key) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? std::nullopt : std::optional<DefaultsValue>(it->second);
}

bool FileDefaults::holds(const QString& key) const
{
    return values_.count(key) > 0 || unreadable_.count(key) > 0;
}

void FileDefaults::setValue(const QString& key, const DefaultsValue& value)
{
    values_[key] = value;
    unreadable_.erase(key);
    written_.insert(key);
    setEncoded(key, entryText(key, encode(value)));
    save();
}

void FileDefaults::remove(const QString& key)
{
    const bool removed = values_.erase(key) > 0;
    if (unreadable_.erase(key) > 0 || removed) {
        dropEncoded(key);
        save();
    }
}

bool FileDefaults::moveEntry(const QString& from, const QString& to)
{
    if (from == to || !holds(from) || holds(to))
        return false;
    if (const auto it = values_.find(from); it != values_.end()) {
        values_[to] = it->second;
        values_.erase(it);
    } else {
        unreadable_[to] = unreadable_.at(from);
        unreadable_.erase(from);
    }
    // The value's text as it stood, under the new key.
    const QByteArray text = encoded_.at(from);
    const qsizetype valueAt = stringEnd(text, 0) + 1;
    dropEncoded(from);
    setEncoded(to, entryText(to, QJsonValue()).chopped(4) + text.mid(valueAt));
    written_.insert(to);
    // Kept only once it is on the disk: a write refused, or one that had to leave it out to stay
    // within the bound, keeps nothing, whatever memory holds.
    return save() && encoded_.count(to) > 0;
}

QStringList FileDefaults::keysStartingWith(const QString& prefix) const
{
    QStringList keys;
    for (auto it = encoded_.upper_bound(prefix); it != encoded_.end() && it->first.startsWith(prefix); ++it)
        keys.push_back(it->first);
    return keys;
}

std::optional<QByteArray> FileDefaults::storedText(const QString& key) const
{
    const auto it = encoded_.find(key);
    if (it == encoded_.end())
        return std::nullopt;
    // The text after the key and its colon: the value as the file holds it, readable or not.
    return it->second.mid(stringEnd(it->second, 0) + 1);
}

void FileDefaults::removeAll(const QStringList& keys)
{
    bool removed = false;
    for (const QString& key : keys) {
        const bool had = values_.erase(key) > 0;
        if (unreadable_.erase(key) > 0 || had) {
            dropEncoded(key);
            removed = true;
        }
    }
    if (removed)
        save();
}

} // namespace tavirel
