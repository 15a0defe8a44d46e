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
//
// The judge builds no tree: it reads each value as the flat run of what the reader meets in it, so it
// judges a file nested as deep as the program reads (a file of 1 MiB holds half a million brackets)
// in bounded stack, as the program's own reader does. The suite's log lines are collected, not
// printed; TAVIREL_FUZZ_LOG=1 prints them too, for replaying one input.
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
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace tavirel;
using fuzz::check;
using Json = nlohmann::json;

namespace {

const QString suite = QStringLiteral("suite");
// One of this version's own settings, as the program changes it.
const QString written = QString::fromLatin1(StoredKeys::isEnabled);

// One thing the reader meets, in order: a bracket, a key, or a scalar with its text (a number as the
// text spells it; a string as it reads) and, for a number, its value.
struct Token {
    enum class Kind { openObject, closeObject, openArray, closeArray, key, string, integer, number, boolean, null };
    Kind kind;
    std::string text;
    double number = 0;
    bool operator==(const Token& other) const { return kind == other.kind && text == other.text; }
};
using Tokens = std::vector<Token>;

// Reads JSON text as runs of tokens: with `byEntry`, where the top-level value is an object, one run
// per entry (the last of a repeated key counts, as JSON readers take it); otherwise one run of the whole.
class Judge final : public Json::json_sax_t {
public:
    explicit Judge(bool byEntry)
        : byEntry_(byEntry)
    {
    }

    bool topIsObject = false;
    Tokens whole;
    std::map<std::string, Tokens> entries;

    bool null() override { return add({ Token::Kind::null, "null" }); }
    bool boolean(bool v) override { return add({ Token::Kind::boolean, v ? "true" : "false" }); }
    bool number_integer(number_integer_t v) override { return add({ Token::Kind::integer, std::to_string(v), double(v) }); }
    bool number_unsigned(number_unsigned_t v) override { return add({ Token::Kind::integer, std::to_string(v), double(v) }); }
    bool number_float(number_float_t v, const string_t& text) override { return add({ Token::Kind::number, text, v }); }
    bool string(string_t& v) override { return add({ Token::Kind::string, v }); }
    bool binary(binary_t&) override { return false; } // only binary formats have these
    bool start_object(std::size_t) override { return open(Token::Kind::openObject); }
    bool end_object() override { return close(Token::Kind::closeObject); }
    bool start_array(std::size_t) override { return open(Token::Kind::openArray); }
    bool end_array() override { return close(Token::Kind::closeArray); }
    bool key(string_t& key) override
    {
        if (splits() && depth_ == 1) {
            current_ = &entries[key];
            current_->clear();
            return true;
        }
        return add({ Token::Kind::key, key });
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    // Judges `text` whole: JSON, and nothing after it.
    bool read(const QByteArray& text)
    {
        if (text.contains('\0')) // the parser would take it for the end of its input
            return false;
        return Json::sax_parse(text.begin(), text.end(), this, nlohmann::detail::input_format_t::json, true);
    }

private:
    bool splits() const { return byEntry_ && topIsObject; }
    bool add(Token token)
    {
        (splits() ? *current_ : whole).push_back(std::move(token));
        return true;
    }
    bool open(Token::Kind kind)
    {
        if (depth_++ == 0) {
            topIsObject = kind == Token::Kind::openObject;
            if (splits())
                return true;
        }
        return add({ kind, { } });
    }
    bool close(Token::Kind kind)
    {
        if (--depth_ == 0 && splits())
            return true;
        return add({ kind, { } });
    }

    const bool byEntry_;
    int depth_ = 0;
    Tokens* current_ = nullptr; // the run of the entry being read
};

// The bytes as a JSON object, entry by entry, or nothing.
std::optional<std::map<std::string, Tokens>> judged(const QByteArray& bytes)
{
    Judge judge(true);
    if (!judge.read(bytes) || !judge.topIsObject)
        return std::nullopt;
    return std::move(judge.entries);
}

// Text as one JSON value, or nothing.
std::optional<Tokens> parsed(const QByteArray& text)
{
    Judge judge(false);
    if (!judge.read(text))
        return std::nullopt;
    return std::move(judge.whole);
}

// Text as the judge has it, a U+FEFF at its start kept (QString::fromUtf8 would drop it).
QString textOf(const std::string& utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

// What an entry holds in one of the stored forms ({"bool": true}, {"integer": "12"}, {"double": 0.5},
// {"string": "text"}, {"data": "base64"}), or nothing: an object of one kind (a kind repeated counts
// once, its last value) whose value is a scalar.
std::optional<DefaultsValue> storedForm(const Tokens& entry)
{
    if (entry.size() < 4 || entry.front().kind != Token::Kind::openObject)
        return std::nullopt;
    std::optional<std::string> kind;
    std::optional<Token> value;
    for (size_t i = 1; i + 1 < entry.size();) {
        if (entry[i].kind != Token::Kind::key || (kind && *kind != entry[i].text))
            return std::nullopt;
        kind = entry[i].text;
        // The member's value: one token, or a bracketed run, which no kind holds.
        size_t end = i + 2;
        if (entry[i + 1].kind == Token::Kind::openObject || entry[i + 1].kind == Token::Kind::openArray) {
            for (int depth = 1; depth > 0; ++end) {
                const Token::Kind k = entry[end].kind;
                depth += (k == Token::Kind::openObject || k == Token::Kind::openArray) ? 1
                    : (k == Token::Kind::closeObject || k == Token::Kind::closeArray)  ? -1
                                                                                       : 0;
            }
            value.reset();
        } else {
            value = entry[i + 1];
        }
        i = end;
    }
    if (!kind || !value)
        return std::nullopt;
    const Token& v = *value;
    if (*kind == "bool" && v.kind == Token::Kind::boolean)
        return DefaultsValue(v.text == "true");
    if (*kind == "double" && (v.kind == Token::Kind::integer || v.kind == Token::Kind::number))
        return DefaultsValue(v.number);
    if (v.kind != Token::Kind::string)
        return std::nullopt;
    const QString text = textOf(v.text);
    if (*kind == "integer") {
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return ok ? std::optional(DefaultsValue(int64_t(n))) : std::nullopt;
    }
    if (*kind == "string")
        return DefaultsValue(text);
    if (*kind == "data") {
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FixedClock clock(1700000000);
    static QTemporaryDir folder;
    // The suite logs what it finds; that is not the fuzzer's output, unless asked for.
    static Log::Capture log(std::getenv("TAVIREL_FUZZ_LOG") ? Log::Capture::Passing::on : Log::Capture::Passing::quiet);
    log.clear();
    QDir dir(folder.path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = dir.filePath(suite + QStringLiteral(".json"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), "the input is written");
    }
    const auto document = judged(bytes);
    const bool readable = document && bytes.size() <= FileDefaults::largestFileRead;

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
    for (const auto& [key, value] : *document) {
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
    check(judged(contents(path)).has_value(), "what is written is a JSON object");
    const FileDefaults reloaded(suite, clock, folder.path());
    check(!reloaded.keptAside(), "what was written reads back whole at the next load");
    check(reloaded.boolValue(written) == true, "the change is written");
    const bool leftOut = log.contains(QStringLiteral("are left out"));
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
