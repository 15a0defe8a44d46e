#include "Platform/Settings/FileDefaults.h"

#include "Core/Clock.h"
#include "Core/StoredKeys.h"
#include "Core/UsageStats.h"
#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathName.h"
#include "Platform/Files/SystemReason.h"
#include "Platform/Log/Log.h"
#include "Platform/Settings/SettingsOwnership.h"
#include "Platform/Time/SystemClock.h"

#include <QDateTime>
#include <QDir>
#include <QStringDecoder>
#include <QTimeZone>

#include <nlohmann/json.hpp>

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

using Json = nlohmann::json;

// Text as the file holds it, in UTF-8 (which the reader has checked). A U+FEFF that opens it is a
// character of its own, kept (QString::fromUtf8 would drop it as a byte-order mark).
QString textOf(const std::string& utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

// JSON's own spelling of a value. What the toolkit's text gives is always UTF-8 (a lone surrogate
// becomes "?"), so nothing written is JSON the reader refuses.
QByteArray jsonText(const Json& value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

// A key as a JSON string, quotes and escapes and all.
QByteArray keyText(const QString& key)
{
    return jsonText(key.toUtf8().toStdString());
}

// Stored form: {"key": {"bool": true}} and the like, so that the kind survives a reload
// (JSON alone cannot tell 1 from 1.0, nor text from data).
QByteArray encode(const DefaultsValue& value)
{
    struct Visitor {
        Json operator()(bool v) const { return { { "bool", v } }; }
        Json operator()(int64_t v) const { return { { "integer", std::to_string(v) } }; }
        Json operator()(double v) const { return { { "double", v } }; }
        Json operator()(const QString& v) const { return { { "string", v.toUtf8().toStdString() } }; }
        Json operator()(const QByteArray& v) const { return { { "data", v.toBase64().toStdString() } }; }
    };
    return jsonText(std::visit(Visitor { }, value));
}

// The value an entry stores as {kind: scalar}, or nothing where this version cannot read it.
std::optional<DefaultsValue> decode(const std::string& kind, const Json& v)
{
    if (kind == "bool" && v.is_boolean())
        return DefaultsValue(v.get<bool>());
    if (kind == "integer" && v.is_string()) {
        bool ok = false;
        const qint64 n = textOf(v.get_ref<const std::string&>()).toLongLong(&ok);
        if (ok)
            return DefaultsValue(int64_t(n));
    }
    if (kind == "double" && v.is_number())
        return DefaultsValue(v.get<double>());
    if (kind == "string" && v.is_string())
        return DefaultsValue(textOf(v.get_ref<const std::string&>()));
    if (kind == "data" && v.is_string()) {
        const std::string& text = v.get_ref<const std::string&>();
        auto decoded = QByteArray::fromBase64Encoding(QByteArray(text.data(), qsizetype(text.size())), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return DefaultsValue(*decoded);
    }
    return std::nullopt;
}

// Where the byte at `index` stands, as the reader says it: "at line 2, column 7" (both counted from 1).
QString placeOf(const QByteArray& text, qsizetype index)
{
    const qsizetype lineStart = text.lastIndexOf('\n', index) + 1;
    return QStringLiteral("at line %1, column %2").arg(text.first(lineStart).count('\n') + 1).arg(index - lineStart + 1);
}

// One entry of a settings file as read.
struct FileEntry {
    QString key;
    std::optional<DefaultsValue> value; // nothing where this version cannot read it
    QByteArray text;                    // "key":value, as the file spells them
};

// Reads a settings file's text as JSON (RFC 8259, as nlohmann/json judges it in strict mode), building
// no tree: each top-level key in the file's order and, where its value is one of the forms this version
// stores ({"bool": true}), what it holds. Anything deeper is only judged.
class SettingsReader final : public Json::json_sax_t {
public:
    explicit SettingsReader(const QByteArray& text)
        : text_(text)
    {
    }

    std::vector<FileEntry> entries;
    bool isObject = false;
    std::optional<QString> damage; // why the text is not JSON

    bool null() override { return scalar(nullptr); }
    bool boolean(bool v) override { return scalar(v); }
    bool number_integer(number_integer_t v) override { return scalar(v); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(v); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(v); }
    bool string(string_t& v) override { return scalar(std::move(v)); }
    bool binary(binary_t&) override { return true; } // only binary formats have these
    bool start_object(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }
    bool key(string_t& key) override
    {
        if (depth_ == 1) {
            entries.push_back({ textOf(key), std::nullopt, { } });
        } else if (depth_ == 2 && form_) {
            // A kind repeated is read as JSON readers read a repeated key: the last one counts.
            if (members_++ == 0)
                kind_ = std::move(key);
            else if (key != kind_)
                form_ = false;
        }
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) override
    {
        // The reader's own words, less its prefix and the text it read last (which may be long, or
        // bytes that are no text): "at line 1, column 13: invalid string: forbidden character after
        // backslash". A number too large for a double is said without the number.
        if (error.id == 406) {
            damage = QStringLiteral("not valid JSON %1: the number that ends there is too large to read")
                         .arg(placeOf(text_, qsizetype(position) - 1));
            return false;
        }
        std::string what = error.what();
        if (const auto at = what.find("parse error "); at != std::string::npos)
            what.erase(0, at + std::strlen("parse error "));
        what = what.substr(0, what.find("; last read:"));
        if (const auto syntax = what.find("syntax error "); syntax != std::string::npos) {
            if (const auto dash = what.find("- ", syntax); dash != std::string::npos)
                what.erase(syntax, dash + 2 - syntax);
        }
        damage = QStringLiteral("not valid JSON %1").arg(QString::fromStdString(what));
        return false;
    }

private:
    bool open(bool object)
    {
        if (depth_ == 0) {
            isObject = object;
        } else if (depth_ == 1) {
            form_ = isObject && object;
            members_ = 0;
        } else if (depth_ == 2) {
            scalar_ = Json::value_t::discarded; // no kind holds a container
        }
        ++depth_;
        return true;
    }
    bool close()
    {
        if (--depth_ == 1 && form_ && members_ > 0)
            entries.back().value = decode(kind_, scalar_);
        return true;
    }
    bool scalar(Json v)
    {
        if (depth_ == 2 && form_)
            scalar_ = std::move(v);
        return true;
    }

    const QByteArray& text_;
    int depth_ = 0;
    // Within a top-level value: whether it may still be one of the stored forms (an object of one kind),
    // its members so far, their kind and the last one's value.
    bool form_ = false;
    int members_ = 0;
    std::string kind_;
    Json scalar_;
};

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

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The end of the JSON value that starts at `at`, in text that is JSON: where a comma, a space or the
// bracket of what holds it follows.
qsizetype valueEnd(const QByteArray& text, qsizetype at)
{
    int depth = 0;
    qsizetype i = at;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = stringEnd(text, i) - 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                break;
            --depth;
        } else if (depth == 0 && (c == ',' || isJsonSpace(c))) {
            break;
        }
    }
    return i;
}

// The entries of a JSON object's text, each "key":value as the text spells them (only the spaces
// around the colon left out), in the text's order, repeated keys and all.
std::vector<QByteArray> entryTexts(const QByteArray& json)
{
    std::vector<QByteArray> texts;
    qsizetype i = json.indexOf('{') + 1;
    const auto skipSpaces = [&] {
        while (i < json.size() && isJsonSpace(json[i]))
            ++i;
    };
    for (skipSpaces(); i < json.size() && json[i] == '"'; skipSpaces()) {
        const qsizetype keyAt = i;
        i = stringEnd(json, i);
        QByteArray text = json.sliced(keyAt, i - keyAt) + ':';
        skipSpaces();
        ++i; // the colon
        skipSpaces();
        const qsizetype valueAt = i;
        i = valueEnd(json, i);
        texts.push_back(text + json.sliced(valueAt, i - valueAt));
        skipSpaces();
        if (i < json.size() && json[i] == ',')
            ++i;
    }
    return texts;
}

// JSON text less the spaces between its tokens; the spaces within strings stay.
QByteArray withoutSpaces(QByteArrayView json)
{
    QByteArray out;
    out.reserve(json.size());
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < json.size())
                out += json[++i];
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
            out += c;
        } else if (!isJsonSpace(c)) {
            out += c;
        }
    }
    return out;
}

// Whether `texts` are the entries the reader found in `json`, so that a write can put each back as it
// stands: as many; each read alone as one entry, of the same key and value; and together, joined by
// commas as a write joins them, the object the file holds, less its spaces. Anything else (a text cut
// short, two entries in one, a number cut within its digits) would be written back as other settings
// than were read, or no JSON at all.
bool entriesAgree(const QByteArray& json, const std::vector<QByteArray>& texts, const std::vector<FileEntry>& entries)
{
    if (texts.size() != entries.size())
        return false;
    QByteArray joined = "{";
    for (size_t i = 0; i < texts.size(); ++i) {
        const QByteArray alone = '{' + texts[i] + '}';
        SettingsReader reader(alone);
        Json::sax_parse(alone.begin(), alone.end(), &reader, nlohmann::detail::input_format_t::json, true);
        if (reader.damage || !reader.isObject || reader.entries.size() != 1 || reader.entries[0].key != entries[i].key
            || reader.entries[0].value != entries[i].value)
            return false;
        if (i > 0)
            joined += ',';
        joined += texts[i];
    }
    joined += '}';
    return withoutSpaces(joined) == withoutSpaces(QByteArrayView(json).sliced(json.indexOf('{')));
}

// A settings file's entries, or why its text is no JSON object. A NUL byte is refused first: the
// reader takes one for the end of its input, so a document followed by one and anything at all would
// read as the document alone.
std::variant<std::vector<FileEntry>, QString> readEntries(const QByteArray& bytes)
{
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        return QStringLiteral("not valid JSON %1: a NUL byte").arg(placeOf(bytes, nul));
    SettingsReader reader(bytes);
    Json::sax_parse(bytes.begin(), bytes.end(), &reader, nlohmann::detail::input_format_t::json, true);
    if (reader.damage)
        return *reader.damage;
    if (!reader.isObject)
        return QStringLiteral("not a JSON object");
    // Each entry is written back as its text stands, so the texts must be the entries read: where the
    // splitter and the reader disagree, the file is treated as damaged (kept aside whole, and said),
    // never read past the entries found nor written back as something else.
    const std::vector<QByteArray> texts = entryTexts(bytes);
    if (!entriesAgree(bytes, texts, reader.entries)) {
        Log::error("Defaults", QStringLiteral("The settings file's %1 entries were split into %2 texts that are not those entries")
                                   .arg(reader.entries.size())
                                   .arg(texts.size()));
        return QStringLiteral("this version could not tell its entries apart to write them back as they stand");
    }
    for (size_t i = 0; i < reader.entries.size(); ++i)
        reader.entries[i].text = texts[i];
    return std::move(reader.entries);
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

// Names in a log line: the first few, and how many more there are.
QString someOf(const QStringList& firstKeys, qsizetype count)
{
    constexpr qsizetype shown = 8;
    if (count <= shown)
        return firstKeys.join(QStringLiteral(", "));
    return QStringLiteral("%1 and %2 more").arg(firstKeys.mid(0, shown).join(QStringLiteral(", "))).arg(count - shown);
}

} // namespace

bool FileDefaults::entriesAgree(const QByteArray& json, const std::vector<QByteArray>& texts)
{
    SettingsReader reader(json);
    Json::sax_parse(json.begin(), json.end(), &reader, nlohmann::detail::input_format_t::json, true);
    return !json.contains('\0') && !reader.damage && reader.isObject && tavirel::entriesAgree(json, texts, reader.entries);
}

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

FileDefaults::FileDefaults(const QString& suiteName, const Clock& clock, const QString& folder, std::optional<WriteProblem> nothingSaved)
    : clock_(clock)
{
    path_ = (folder.isEmpty() ? configFolder() : folder) + QLatin1Char('/') + fileName(suiteName);
    if (nothingSaved)
        saveNothing(*nothingSaved);
    load();
}

void FileDefaults::saveNothing(const WriteProblem& why)
{
    nothingSaved_ = why.reason;
    // Settings the start found not to be the user's own stay unused, even where they look fine now.
    if (why.notOwn && !notOwn_) {
        notOwn_ = why.reason;
        notOwnRemedy_ = why.remedy;
    }
}

QString FileDefaults::fileName(const QString& suiteName)
{
    // A suite name is ours, not the user's, but keep it to one path component all the same.
    QString safeName = suiteName;
    safeName.replace(QLatin1Char('/'), QLatin1Char('_'));
    return safeName + QStringLiteral(".json");
}

FileDefaults& FileDefaults::standardSuite(std::optional<WriteProblem> nothingSaved)
{
    static FileDefaults suite(QString::fromLatin1(standardSuiteName), SystemClock::shared(), { }, nothingSaved);
    if (nothingSaved)
        suite.saveNothing(*nothingSaved);
    return suite;
}

void FileDefaults::load()
{
    if (notOwn_)
        return; // the start found them not the user's own, and said so
    // The folder and the file are judged once, as opened, and read through what was opened.
    auto opened = SettingsOwnership::open(path_, false);
    if (const auto* refused = std::get_if<SettingsOwnership::Refusal>(&opened)) {
        // Settings that are not the user's own are neither read (they are another user's, or lead to one
        // of the user's files that is no settings file), nor cleaned, nor ever written. The program's
        // start says so in its own sentence; this line is for a closer look only.
        if (refused->notOwn) {
            notOwn_ = refused->notOwn;
            notOwnRemedy_ = refused->remedy;
            Log::debug("Defaults", QStringLiteral("Settings file %1 is not used, and nothing is saved: %2").arg(path_, *notOwn_));
            return;
        }
        if (refused->error == ENOENT || refused->error == ENOTDIR)
            return; // nothing there yet (or a link to nothing): a first start
        // Something stands there that cannot be reached (a loop of links): moved aside where its folder
        // can be opened.
        auto folder = TrustedFolder::open(PathName::folderOf(path_));
        keepAside(std::get_if<TrustedFolder>(&folder), refused->reason());
        return;
    }
    const SettingsPlace& place = std::get<SettingsPlace>(opened);
    // A run that saves nothing removes nothing either: a write of another program's may be under way.
    if (!nothingSaved_) {
        removeStaleTemporaryFiles(place.folder, place.fileName);
        if (place.file.linked)
            removeStaleTemporaryFiles(place.file.folder, place.file.name);
    }
    const auto read = readFile(place.file);
    if (const QString* refused = std::get_if<QString>(&read)) {
        if (!refused->isEmpty())
            keepAside(&place.folder, *refused);
        return;
    }
    const QByteArray& bytes = std::get<QByteArray>(read);
    // Said as what it is: an empty file (a write cut short by a crash of the system) is no broken JSON.
    const QByteArray trimmed = bytes.trimmed();
    if (trimmed.isEmpty() || trimmed == "null") {
        keepAside(&place.folder, trimmed.isEmpty() ? QStringLiteral("it is empty and holds no settings")
                                                   : QStringLiteral("it holds only null, no settings"));
        return;
    }
    auto entries = readEntries(bytes);
    if (const QString* damage = std::get_if<QString>(&entries)) {
        keepAside(&place.folder, *damage);
        return;
    }
    for (FileEntry& entry : std::get<std::vector<FileEntry>>(entries)) {
        if (entry.value) {
            values_[entry.key] = std::move(*entry.value);
            unreadable_.erase(entry.key);
        } else {
            unreadable_.insert(entry.key);
            values_.erase(entry.key);
        }
        // Written back as the file spells it until it changes.
        setEncoded(entry.key, std::move(entry.text));
    }
    if (!unreadable_.empty()) {
        QStringList keys;
        for (auto it = unreadable_.begin(); it != unreadable_.end() && keys.size() < 8; ++it)
            keys.push_back(*it);
        Log::warning("Defaults", QStringLiteral("Settings file %1 holds entries this version cannot read (%2); they are kept as they are")
                                     .arg(path_, someOf(keys, qsizetype(unreadable_.size()))));
    }
}

std::variant<QByteArray, QString> FileDefaults::readFile(const TrustedFolder::Entry& file) const
{
    // Looked at before it is opened: opening a named pipe waits for a writer, and opening a device may
    // do something. A link was followed already, each one judged (a settings file kept elsewhere and
    // linked here is fine); the name is opened where it led, as no link.
    struct stat info { };
    if (::fstatat(file.folder.descriptor(), file.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return QString(); // nothing there: a first start
        return systemReason(errno);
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
    OwnedDescriptor fd(::openat(file.folder.descriptor(), file.name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen())
        return systemReason(errno);
    QByteArray bytes;
    QString problem;
    if (::fstat(fd.get(), &info) != 0) {
        problem = systemReason(errno);
    } else {
        problem = refusal(info);
    }
    if (problem.isEmpty()) {
        // Never more than the bound, whatever the file grows to while it is read. Room for what the file
        // says it holds and a byte more, which sees it grow; more only as it does.
        const qsizetype boundRead = qsizetype(largestFileRead) + 1;
        bytes.resize(std::min(qsizetype(info.st_size) + 1, boundRead));
        qsizetype filled = 0;
        while (filled < boundRead) {
            if (filled == bytes.size())
                bytes.resize(std::min(bytes.size() * 2, boundRead));
            const ssize_t n = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                problem = systemReason(errno);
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
    if (!problem.isEmpty())
        return problem;
    return bytes;
}

void FileDefaults::keepAside(const TrustedFolder* folder, const QString& reason)
{
    // The suite then starts empty and its next write makes a new file: whatever could not be read is
    // moved out of the way first, to a name nothing else has, so that no write replaces it unseen.
    // Moved within the settings folder as it was opened.
    const QString stamp = path_ + QStringLiteral(".corrupt-")
        + QDateTime::fromSecsSinceEpoch(qint64(clock_.now()), QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QByteArray from = PathName::toBytes(path_.mid(path_.lastIndexOf(QLatin1Char('/')) + 1));
    const QByteArray stampName = PathName::toBytes(stamp.mid(stamp.lastIndexOf(QLatin1Char('/')) + 1));
    const int at = folder ? folder->descriptor() : -1;
    // What is moved is what stands at the path: a link is moved, not the file it names.
    QString what = QStringLiteral("file");
    if (struct stat there { }; folder && ::fstatat(at, from.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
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
    // A run that saves nothing moves nothing either: the file stays, and the start's reason says why.
    const bool moves = folder && !nothingSaved_;
    QString why = nothingSaved_ ? *nothingSaved_ : folder ? QStringLiteral("no free name") : reason;
    for (int attempt = 1; moves && attempt <= 1000; ++attempt) {
        const QString aside = attempt == 1 ? stamp : stamp + QStringLiteral("-%1").arg(attempt);
        const QByteArray to = attempt == 1 ? stampName : stampName + "-" + QByteArray::number(attempt);
        int result = ::renameat2(at, from.constData(), at, to.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot refuse to replace: look first, then rename.
            struct stat taken { };
            if (::fstatat(at, to.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
                errno = EEXIST;
            } else {
                result = ::renameat(at, from.constData(), at, to.constData());
            }
        }
        if (result == 0) {
            Log::error("Defaults", QStringLiteral("Settings file %1 is unreadable (%2); kept it as %3").arg(path_, reason, aside));
            keptAside_ = KeptAside { path_, aside, reason, what, { } };
            return;
        }
        if (errno != EEXIST) {
            why = systemReason(errno);
            break;
        }
    }
    memoryOnly_ = true;
    keptAside_ = KeptAside { path_, { }, reason, what, why };
    Log::error("Defaults", QStringLiteral("Settings file %1 is unreadable (%2) and cannot be moved aside (%3); it is left as it is, "
                                          "and settings changed now are kept in memory only")
                               .arg(path_, reason, why));
}

void FileDefaults::removeStaleTemporaryFiles(const TrustedFolder& folder, const QByteArray& fileName) const
{
    // In the folder as it was opened, and in bytes, as the names stand: a folder whose name is not
    // UTF-8 is still swept.
    const QByteArray prefix = fileName + ".tmp-";
    OwnedDescriptor readable = folder.openForReading();
    DIR* entries = readable.isOpen() ? ::fdopendir(readable.get()) : nullptr;
    if (!entries)
        return;
    readable.release(); // the stream closes it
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
            Log::info("Defaults", QStringLiteral("Removed %1/%2, left by a write that never finished").arg(folder.path(), PathName::fromBytes(name)));
    }
    ::closedir(entries);
}

void FileDefaults::setEncoded(const QString& key, QByteArray text)
{
    dropEncoded(key);
    encodedSize_ += text.size();
    encoded_.emplace(key, std::move(text));
}

bool FileDefaults::statisticsDamaged() const
{
    // Judged as the statistics store judges it at start: whatever stands under the record's key and
    // does not read as a record. Asked only when a write is refused, and decoded once per value.
    if (!statisticsDamaged_) {
        const auto it = values_.find(QString::fromLatin1(StoredKeys::usageStats));
        const QByteArray* data = it == values_.end() ? nullptr : std::get_if<QByteArray>(&it->second);
        statisticsDamaged_ = !data || !UsageStats::decode(std::string_view(data->constData(), size_t(data->size())));
    }
    return *statisticsDamaged_;
}

void FileDefaults::dropEncoded(const QString& key)
{
    if (key == QLatin1String(StoredKeys::usageStats))
        statisticsDamaged_.reset();
    if (const auto it = encoded_.find(key); it != encoded_.end()) {
        encodedSize_ -= it->second.size();
        encoded_.erase(it);
    }
}

std::variant<QByteArray, QString> FileDefaults::encodeAll(const QString* kept)
{
    // The size is known before anything is encoded: the entries' texts, the commas between them and
    // the braces around them.
    const auto sizeOf = [](qint64 entries, qint64 bytes) { return 2 + bytes + std::max<qint64>(0, entries - 1); };
    qint64 size = sizeOf(qint64(encoded_.size()), encodedSize_);
    if (size <= largestFileRead)
        return joinedEntries(size);
    // A file too large to read at the next start would cost every setting and the statistics: copies
    // go instead. First the entries of another version, whatever their shape: those this version cannot
    // read, then the rest. Then the statistics kept aside as damaged, oldest first and only as many as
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
    std::vector<std::set<QString>::iterator> unreadableEntries;
    std::vector<std::map<QString, DefaultsValue>::iterator> readableEntries;
    std::vector<std::map<QString, QByteArray>::iterator> keptStatistics;
    const QString keptPrefix = QString::fromLatin1(StoredKeys::usageStatsKeptAsidePrefix);
    auto value = values_.begin();
    auto unread = unreadable_.begin();
    for (auto text = encoded_.begin(); text != encoded_.end(); ++text) {
        const bool isReadable = value != values_.end() && value->first == text->first;
        const auto readableAt = value;
        const auto unreadableAt = unread;
        if (isReadable)
            ++value;
        else if (unread != unreadable_.end() && *unread == text->first)
            ++unread;
        if (!givesWay(text->first)) {
            if (text->first.size() > keptPrefix.size() && text->first.startsWith(keptPrefix) && !(kept && text->first == *kept))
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
        return tooLargeText(kept);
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

QString FileDefaults::tooLargeText(const QString* kept) const
{
    // Said with what fills the file, so that the person knows what to clear: the largest of this
    // version's own entries, a family (the levels of many displays) counted as one.
    struct Filler {
        QString words;
        qint64 bytes = 0;
        qsizetype count = 0;
        bool damagedStatistics = false;
    };
    std::map<QString, Filler> fillers;
    const QString gammaPrefix = QString::fromLatin1(StoredKeys::gammaBrightnessPrefix);
    const QString keptPrefix = QString::fromLatin1(StoredKeys::usageStatsKeptAsidePrefix);
    for (const auto& [key, text] : encoded_) {
        if ((!written_.count(key) && !isOwnKey(key)) || (key.startsWith(keptPrefix) && !(kept && key == *kept)))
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
        // The statistics record that could not be read stays under its own key until deleted: named as
        // the popup names it, with the way to clear it.
        if (group == QLatin1String(StoredKeys::usageStats)) {
            filler.damagedStatistics = statisticsDamaged();
            filler.words = filler.damagedStatistics ? QStringLiteral("the damaged statistics") : QStringLiteral("the usage statistics");
        } else if (group.startsWith(keptPrefix))
            filler.words = QStringLiteral("the damaged statistics");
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
        if (largest[i].damagedStatistics)
            named.back() += QStringLiteral(", which Delete All Statistics\u2026 in the settings removes");
        namedBytes += largest[i].bytes;
    }
    QString text = QStringLiteral("the settings would take more than %1 MB, more than Tavirel reads back at start")
                       .arg(largestFileRead / (1024 * 1024));
    if (!named.isEmpty())
        text += QStringLiteral("; most of it is ") + named.join(QStringLiteral(", "));
    return text;
}

std::optional<QString> FileDefaults::save(const QString* kept)
{
    // Said once, at start; nothing is made or opened for writing.
    if (nothingSaved_ || memoryOnly_ || notOwn_)
        return writeProblem()->reason;
    const auto refuse = [this](const QString& why, bool notOwn = false, const QString& remedy = { }) {
        Log::error("Defaults", QStringLiteral("Cannot write settings file %1: %2").arg(path_, why));
        unsaved_ = true;
        reportWriteFailure({ path_, why, notOwn, remedy });
        return std::optional<QString>(why);
    };
    // The place is opened and judged once per write, and everything after goes through what was opened:
    // a folder or link swapped since can redirect nothing. The settings folder may not be there yet (or
    // any more): it is made again, but never the folder of a file that a link names elsewhere.
    auto opened = SettingsOwnership::open(path_, true);
    if (const auto* refused = std::get_if<SettingsOwnership::Refusal>(&opened))
        return refuse(refused->reason(), refused->notOwn.has_value(), refused->remedy);
    const SettingsPlace& place = std::get<SettingsPlace>(opened);
    if (writeGuard_) {
        if (const auto refused = writeGuard_(place))
            return refuse(*refused);
    }
    const auto encoded = encodeAll(kept);
    if (const QString* tooLarge = std::get_if<QString>(&encoded)) {
        // A write for an entry that must stay is not made without it: the caller undoes its change,
        // so nothing is left unsaved, and says why itself.
        if (kept)
            return *tooLarge;
        return refuse(*tooLarge);
    }
    const QByteArray& bytes = std::get<QByteArray>(encoded);
    // Written beside the file it replaces and renamed over it; a new file is its owner's alone (0600),
    // one that exists keeps its mode but for the group's and others' write. No fsync: a setting may
    // change on every step of a gesture (the gamma level), and a disk flush on the main thread each
    // time would stall the gesture; the rename still replaces the file whole. A failure is said in the
    // system's own words ("No space left on device").
    if (const int error = place.file.folder.replaceFile(place.file.name, bytes, 0600))
        return refuse(writeFailure(place, systemReason(error)));
    unsaved_ = false;
    reportWriteSuccess();
    return std::nullopt;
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
        const QString parent = PathName::folderOf(folder);
        if (errno != ENOENT || parent == folder)
            return QStringLiteral("its folder cannot be created: %1").arg(systemReason(errno));
        folder = parent;
    }
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("its folder cannot be created: %1 is not a folder").arg(folder);
    if (::access(PathName::toBytes(folder).constData(), W_OK | X_OK) != 0)
        return systemReason(errno);
    return std::nullopt;
}

QString FileDefaults::writeFailure(const SettingsPlace& place, const QString& reason)
{
    // Where the settings file is a link, the link is not what refused: the folder of the file it names is.
    if (!place.file.linked)
        return reason;
    return QStringLiteral("it links into %1: %2").arg(place.file.folder.path(), reason);
}

std::optional<Defaults::WriteProblem> FileDefaults::writeProblem() const
{
    if (notOwn_)
        return WriteProblem { path_, *notOwn_, true, notOwnRemedy_ };
    if (nothingSaved_)
        return WriteProblem { path_, *nothingSaved_ };
    if (memoryOnly_)
        return WriteProblem { path_, QStringLiteral("it could not be read, and is left as it is") };
    return placeProblem();
}

bool FileDefaults::placeMendedSinceStart() const
{
    return (nothingSaved_ || notOwn_) && !placeProblem();
}

std::optional<Defaults::WriteProblem> FileDefaults::placeProblem() const
{
    const auto opened = SettingsOwnership::open(path_, false);
    if (const auto* refused = std::get_if<SettingsOwnership::Refusal>(&opened)) {
        // A settings folder not there yet is made by the write, where the folder above lets it.
        if (refused->inSettingsFolderWalk && (refused->error == ENOENT || refused->error == ENOTDIR)) {
            if (const auto problem = folderWriteProblem(PathName::folderOf(path_)))
                return WriteProblem { path_, *problem };
            return std::nullopt;
        }
        return WriteProblem { path_, refused->reason(), refused->notOwn.has_value(), refused->remedy };
    }
    if (const auto problem = placeWriteProblem(std::get<SettingsPlace>(opened)))
        return WriteProblem { path_, *problem };
    return std::nullopt;
}

std::optional<QString> FileDefaults::placeWriteProblem(const SettingsPlace& place)
{
    // The file is written in the folder it is in, as the system reaches it; that folder is never made.
    if (::faccessat(place.file.folder.descriptor(), ".", W_OK | X_OK, 0) != 0)
        return writeFailure(place, systemReason(errno));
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
    setEncoded(key, keyText(key) + ':' + encode(value));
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

bool FileDefaults::moveEntry(const QString& from, const QString& to, QString* why)
{
    if (from == to || !holds(from) || holds(to))
        return false;
    // Moved on the disk or not at all: where the write fails, or could be made only by leaving the
    // moved entry out, everything is put back as it stood, the copies that gave way for it included, so
    // the entry stays under its own key in memory as on the disk, and no later write drops it.
    const auto values = values_;
    const auto unreadable = unreadable_;
    const auto encoded = encoded_;
    const qint64 encodedSize = encodedSize_;
    const auto written = written_;
    const bool unsaved = unsaved_;
    if (const auto it = values_.find(from); it != values_.end()) {
        values_[to] = it->second;
        values_.erase(it);
    } else {
        unreadable_.insert(to);
        unreadable_.erase(from);
    }
    // The value's text as it stood, under the new key.
    const QByteArray text = encoded_.at(from);
    const qsizetype valueAt = stringEnd(text, 0) + 1;
    dropEncoded(from);
    setEncoded(to, keyText(to) + ':' + text.mid(valueAt));
    written_.insert(to);
    const auto failed = save(&to);
    if (!failed)
        return true;
    values_ = values;
    unreadable_ = unreadable;
    encoded_ = encoded;
    encodedSize_ = encodedSize;
    written_ = written;
    unsaved_ = unsaved;
    if (why)
        *why = *failed;
    return false;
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

bool FileDefaults::removeAll(const QStringList& keys)
{
    bool removed = false;
    for (const QString& key : keys) {
        const bool had = values_.erase(key) > 0;
        if (unreadable_.erase(key) > 0 || had) {
            dropEncoded(key);
            removed = true;
        }
    }
    // Keys removed by a write that failed are gone from memory but not from the file: asked again, it
    // writes again rather than answer that nothing is left to remove.
    return (!removed && !unsaved_) || !save();
}

} // namespace tavirel
