// Any bytes as a settings file, loaded by a suite: nothing may crash. A file that does not parse as a
// JSON object is moved aside whole, byte for byte, and nothing else is left; one that parses is left
// untouched by the load. Then one setting is changed, with nothing read first: the file stands as
// another version (or this one, in an earlier run) left it. After the write every entry but the changed
// one stands in the file as it stood, readable or not, unless it gave way for the file to stay no larger
// than is read; only an entry under a key that is not this version's may give way (which is logged).
// Whatever was written reads back whole: the next load keeps nothing aside, and every entry this version
// reads reads the same. A write that would still be larger than is read may be refused, but only said
// so, with the file left as it was.
// What the suite reads is checked against a JSON reader of its own (nlohmann/json), since the suite's
// reading (FileDefaults::parse) cannot be its own judge: bytes that neither that reader nor the toolkit
// alone takes for JSON are kept aside, never read as something else; bytes both take are read, and
// read as that reader reads them.
#include "FuzzCheck.h"

#include "Core/Clock.h"
#include "Core/StoredKeys.h"
#include "Platform/Log/Log.h"
#include "Platform/Settings/FileDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>

using namespace tavirel;
using fuzz::check;

namespace {

const QString suite = QStringLiteral("suite");
// One of this version's own settings, as the program changes it.
const QString written = QString::fromLatin1(StoredKeys::isEnabled);

// Text as the other reader has it, a U+FEFF at its start kept (QString::fromUtf8 would drop it).
QString textOf(const std::string& utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

// A value as the other reader has it, in the toolkit's terms: text as UTF-8, numbers as they compare.
QJsonValue asToolkitValue(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::object: {
        QJsonObject object;
        for (const auto& [key, member] : value.items())
            object.insert(textOf(key), asToolkitValue(member));
        return object;
    }
    case nlohmann::json::value_t::array: {
        QJsonArray array;
        for (const auto& element : value)
            array.append(asToolkitValue(element));
        return array;
    }
    case nlohmann::json::value_t::string:
        return textOf(value.get<std::string>());
    case nlohmann::json::value_t::boolean:
        return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return qint64(value.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        return value.get<uint64_t>() <= uint64_t(std::numeric_limits<qint64>::max()) ? QJsonValue(qint64(value.get<uint64_t>()))
                                                                                       : QJsonValue(value.get<double>());
    case nlohmann::json::value_t::number_float:
        return value.get<double>();
    default:
        return QJsonValue::Null;
    }
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    // Read as the suite reads JSON: the toolkit alone reads some strings two ways (FileDefaults::parse).
    QJsonParseError error { };
    const QJsonDocument document = FileDefaults::parse(bytes, &error);
    const bool parsable = error.error == QJsonParseError::NoError && document.isObject();
    // The other reader, strict JSON (a byte-order mark before the document skipped), and the toolkit
    // alone, which takes some things strict JSON does not (an unknown escape, a lone surrogate, "1.").
    const nlohmann::json other = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    const bool otherReads = !other.is_discarded() && other.is_object();
    QJsonParseError toolkitError { };
    const bool toolkitReads = QJsonDocument::fromJson(bytes, &toolkitError).isObject() && toolkitError.error == QJsonParseError::NoError;
    if (!otherReads && !toolkitReads)
        check(!parsable, "bytes that neither reader takes for a JSON object are not read");
    if (otherReads && toolkitReads) {
        check(parsable, "bytes both readers take for a JSON object are read");
        check(QJsonValue(document.object()) == asToolkitValue(other), "what is read is what the other reader reads");
    }

    FileDefaults loaded(suite, clock, folder.path());
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    check(files.size() == 1, "one file after the load");
    if (!parsable) {
        check(files[0].startsWith(suite + QStringLiteral(".json.corrupt-")), "an unparsable file is moved aside");
        check(contents(dir.filePath(files[0])) == bytes, "the file moved aside is the file as it was");
        return 0;
    }
    check(files[0] == suite + QStringLiteral(".json"), "a parsable file stays where it is");
    check(contents(path) == bytes, "loading leaves a parsable file untouched");

    const QJsonObject before = document.object();
    std::optional<Defaults::WriteProblem> refused;
    loaded.setWriteFailureHandler([&](const Defaults::WriteProblem& problem) { refused = problem; });
    loaded.setBool(written, true);
    if (refused) {
        check(refused->reason.contains(QStringLiteral("more than Tavirel reads back")), "only a write too large is refused");
        check(contents(path) == bytes, "a refused write leaves the file as it was");
        check(dir.entryList(QDir::Files | QDir::Hidden | QDir::System).size() == 1, "a refused write leaves nothing beside it");
        return 0;
    }
    const QJsonObject after = FileDefaults::parse(contents(path)).object();
    const FileDefaults reloaded(suite, clock, folder.path());
    check(!reloaded.keptAside(), "what was written reads back whole at the next load");
    check(reloaded.boolValue(written) == true, "the change is written");
    const bool leftOut = quiet.contains(QStringLiteral("are left out"));
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it.key() == written)
            continue;
        if (!after.contains(it.key())) {
            const QByteArray key = it.key().toUtf8();
            check(!StoredKeys::isOwn(std::string_view(key.constData(), size_t(key.size()))), "an entry of this version's never gives way");
            check(leftOut, "an entry that gave way is logged");
            continue;
        }
        check(after.value(it.key()) == it.value(), "an entry stands as it stood");
        check(reloaded.value(it.key()) == loaded.value(it.key()), "an entry this version reads reads the same after a write");
    }
    return 0;
}
