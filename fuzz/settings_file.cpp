// Any bytes as a settings file, loaded by a suite: nothing may crash. Every input is judged here on its
// own, by nlohmann/json in strict mode (JSON as RFC 8259 has it; JSON text holds no NUL byte): bytes
// that are no JSON object are moved aside whole, byte for byte, and nothing else is left, never read
// as something else. A JSON object is left untouched by the load, and every entry in it is held: its
// text is the file's own and holds the value the file holds there, and what this version reads of it
// is what its stored form says. Then one setting is changed, with nothing read first: the file stands
// as another version (or this one, in an earlier run) left it. After the write every entry but the
// changed one stands in the file byte for byte as it stood, unless it gave way for the file to stay no
// larger than is read; only an entry under a key that is not this version's may give way (which is
// logged). Whatever was written is JSON and reads back whole: the next load keeps nothing aside, and
// every entry this version reads reads the same. A write that would still be larger than is read may
// be refused, but only said so, with the file left as it was.
#include "FuzzCheck.h"

#include "Core/Clock.h"
#include "Core/StoredKeys.h"
#include "Platform/Log/Log.h"
#include "Platform/Settings/FileDefaults.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>

using namespace tavirel;
using fuzz::check;
using Json = nlohmann::json;

namespace {

const QString suite = QStringLiteral("suite");
// One of this version's own settings, as the program changes it.
const QString written = QString::fromLatin1(StoredKeys::isEnabled);

// Text as the judge has it, a U+FEFF at its start kept (QString::fromUtf8 would drop it).
QString textOf(const std::string& utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

// The bytes as a JSON object, or discarded.
Json judged(const QByteArray& bytes)
{
    if (bytes.contains('\0')) // the parser would take it for the end of its input
        return Json(Json::value_t::discarded);
    Json document = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return document.is_object() ? document : Json(Json::value_t::discarded);
}

// What an entry holds in one of the stored forms ({"bool": true}, {"integer": "12"}, {"double": 0.5},
// {"string": "text"}, {"data": "base64"}), or nothing.
std::optional<DefaultsValue> storedForm(const Json& entry)
{
    if (!entry.is_object() || entry.size() != 1)
        return std::nullopt;
    const std::string& kind = entry.begin().key();
    const Json& v = entry.begin().value();
    if (kind == "bool" && v.is_boolean())
        return DefaultsValue(v.get<bool>());
    if (kind == "double" && v.is_number())
        return DefaultsValue(v.get<double>());
    if (!v.is_string())
        return std::nullopt;
    const QString text = textOf(v.get<std::string>());
    if (kind == "integer") {
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return ok ? std::optional(DefaultsValue(int64_t(n))) : std::nullopt;
    }
    if (kind == "string")
        return DefaultsValue(text);
    if (kind == "data") {
        if (auto data = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors))
            return DefaultsValue(*data);
    }
    return std::nullopt;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Json parsed(const QByteArray& text)
{
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FixedClock clock(1700000000);
    static QTemporaryDir folder;
    static Log::Capture quiet; // the suite logs what it finds; that is not the fuzzer's output
    quiet.clear();
    QDir dir(folder.path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = dir.filePath(suite + QStringLiteral(".json"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), "the input is written");
    }
    const Json document = judged(bytes);
    const bool readable = !document.is_discarded() && bytes.size() <= FileDefaults::largestFileRead;

    FileDefaults loaded(suite, clock, folder.path());
    check(loaded.keptAside().has_value() != readable, "a file is read exactly where it holds a JSON object");
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    check(files.size() == 1, "one file after the load");
    if (!readable) {
        check(files[0].startsWith(suite + QStringLiteral(".json.corrupt-")), "a file that is not read is moved aside");
        check(contents(dir.filePath(files[0])) == bytes, "the file moved aside is the file as it was");
        check(loaded.keysStartingWith({ }).isEmpty() && !loaded.holds({ }), "nothing of a file moved aside is read");
        return 0;
    }
    check(files[0] == suite + QStringLiteral(".json"), "a JSON object stays where it is");
    check(contents(path) == bytes, "loading leaves a JSON object untouched");

    std::map<QString, QByteArray> before;
    for (const auto& [key, value] : document.items()) {
        const QString name = textOf(key);
        const auto text = loaded.storedText(name);
        check(text.has_value(), "every entry is held");
        check(bytes.contains(*text), "an entry's text is the file's own");
        check(parsed(*text) == value, "an entry's text holds the value the file holds");
        check(loaded.value(name) == storedForm(value), "what is read of an entry is what its stored form says");
        before[name] = *text;
    }
    check(qsizetype(before.size()) == loaded.keysStartingWith({ }).size() + (loaded.holds({ }) ? 1 : 0), "nothing else is held");

    std::optional<Defaults::WriteProblem> refused;
    loaded.setWriteFailureHandler([&](const Defaults::WriteProblem& problem) { refused = problem; });
    loaded.setBool(written, true);
    if (refused) {
        check(refused->reason.contains(QStringLiteral("more than Tavirel reads back")), "only a write too large is refused");
        check(contents(path) == bytes, "a refused write leaves the file as it was");
        check(dir.entryList(QDir::Files | QDir::Hidden | QDir::System).size() == 1, "a refused write leaves nothing beside it");
        return 0;
    }
    check(!judged(contents(path)).is_discarded(), "what is written is a JSON object");
    const FileDefaults reloaded(suite, clock, folder.path());
    check(!reloaded.keptAside(), "what was written reads back whole at the next load");
    check(reloaded.boolValue(written) == true, "the change is written");
    const bool leftOut = quiet.contains(QStringLiteral("are left out"));
    for (const auto& [key, text] : before) {
        if (key == written)
            continue;
        if (!reloaded.holds(key)) {
            const QByteArray utf8 = key.toUtf8();
            check(!StoredKeys::isOwn(std::string_view(utf8.constData(), size_t(utf8.size()))), "an entry of this version's never gives way");
            check(leftOut, "an entry that gave way is logged");
            continue;
        }
        check(reloaded.storedText(key) == text, "an entry stands byte for byte as it stood");
        check(reloaded.value(key) == loaded.value(key), "an entry this version reads reads the same after a write");
    }
    return 0;
}
