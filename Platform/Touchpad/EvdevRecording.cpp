/*
 * Parses evemu text recordings line by line into a name, the decoding axes and a list of events.
 * parseEvemu splits the text at newlines and takes "N: " lines whole. It strips comments from the
 * other lines and sends "E:" lines to parseEvent and "A:" lines to parseAxis. Both walk the line
 * with nextField and check every number with parseInteger. A line that fails is counted as
 * malformed and dropped, and parsing goes on with the next one.
 */
#include "Platform/Touchpad/EvdevRecording.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace tavirel {

namespace {

// Reads the next whitespace-separated field of `line` from `pos`.
std::string_view nextField(std::string_view line, size_t& pos)
{
    // Returns an empty view once only blanks remain; parseInteger rejects that, and parseAxis
    // reads it as an absent field.
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    const size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
        ++pos;
    return line.substr(start, pos - start);
}

// A whole field as an integer in `base`, within [minimum, maximum].
bool parseInteger(std::string_view field, int base, long long minimum, long long maximum, long long& out)
{
    // The length cap bounds the copy, and the copy gives strtoll the terminating null that a
    // string_view lacks.
    if (field.empty() || field.size() > 32)
        return false;
    const std::string text(field);
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, base);
    // The whole field must be consumed and in range: in base 16, "35" gives 53, while "35x" or an
    // out-of-range value fails.
    if (errno != 0 || end != text.c_str() + text.size() || value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}

// "<sec>.<usec>" as seconds.
bool parseTime(std::string_view field, double& out)
{
    const size_t dot = field.find('.');
    if (dot == std::string_view::npos)
        return false;
    long long seconds = 0;
    long long micros = 0;
    const std::string_view fraction = field.substr(dot + 1);
    // Exactly six fraction digits are required: "12.000345" gives 12 + 345 × 1e-6 = 12.000345 s,
    // while "12.5" is refused.
    if (fraction.size() != 6 || !parseInteger(field.substr(0, dot), 10, 0, std::numeric_limits<int32_t>::max(), seconds)
        || !parseInteger(fraction, 10, 0, 999999, micros))
        return false;
    out = static_cast<double>(seconds) + static_cast<double>(micros) * 1e-6;
    return true;
}

bool parseEvent(std::string_view line, EvdevEvent& event)
{
    // Starts after the two-character "E:" prefix; any fields after the value are not checked.
    size_t pos = 2;
    long long type = 0, code = 0, value = 0;
    if (!parseTime(nextField(line, pos), event.time) || !parseInteger(nextField(line, pos), 16, 0, 0xffff, type)
        || !parseInteger(nextField(line, pos), 16, 0, 0xffff, code)
        || !parseInteger(
            nextField(line, pos), 10, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), value))
        return false;
    event.type = static_cast<uint16_t>(type);
    event.code = static_cast<uint16_t>(code);
    event.value = static_cast<int32_t>(value);
    return true;
}

bool parseAxis(std::string_view line, EvdevTouchpadAxes& axes)
{
    size_t pos = 2;
    constexpr long long lo = std::numeric_limits<int32_t>::min();
    constexpr long long hi = std::numeric_limits<int32_t>::max();
    long long code = 0, minimum = 0, maximum = 0, fuzz = 0, flat = 0, resolution = 0;
    if (!parseInteger(nextField(line, pos), 16, 0, 0xff, code)
        || !parseInteger(nextField(line, pos), 10, lo, hi, minimum)
        || !parseInteger(nextField(line, pos), 10, lo, hi, maximum)
        || !parseInteger(nextField(line, pos), 10, lo, hi, fuzz)
        || !parseInteger(nextField(line, pos), 10, lo, hi, flat))
        return false;
    // Older recordings end the line before the resolution.
    const std::string_view resolutionField = nextField(line, pos);
    if (!resolutionField.empty() && !parseInteger(resolutionField, 10, lo, hi, resolution))
        return false;
    // Axes that decoding does not use are read and checked but not stored, and fuzz and flat are
    // never stored.
    if (EvdevTouchpadAxes::Axis* axis = axes.axisFor(static_cast<uint16_t>(code)))
        *axis
            = { true, static_cast<int32_t>(minimum), static_cast<int32_t>(maximum), static_cast<int32_t>(resolution) };
    return true;
}

std::string_view withoutComment(std::string_view line)
{
    const size_t hash = line.find('#');
    if (hash != std::string_view::npos)
        line = line.substr(0, hash);
    // Trailing carriage returns are dropped too, so files with CRLF line ends parse the same.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

} // namespace

EvdevRecording EvdevRecording::parseEvemu(std::string_view text)
{
    EvdevRecording recording;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline ends at the text's end. A final newline leaves start at
        // the end, so no empty line follows.
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view raw = text.substr(start, end - start);
        start = end + 1;

        if (raw.size() >= 3 && raw.substr(0, 3) == "N: ") {
            // The name may itself contain '#'.
            std::string_view name = raw.substr(3);
            while (!name.empty() && name.back() == '\r')
                name.remove_suffix(1);
            // A later name line replaces an earlier one.
            recording.name = std::string(name);
            continue;
        }
        const std::string_view line = withoutComment(raw);
        // Lines not shaped "<letter>:", and letters other than E and A, are skipped without being
        // counted as malformed.
        if (line.size() < 2 || line[1] != ':')
            continue;
        bool ok = true;
        if (line[0] == 'E') {
            EvdevEvent event;
            ok = parseEvent(line, event);
            if (ok)
                recording.events.push_back(event);
        } else if (line[0] == 'A') {
            ok = parseAxis(line, recording.axes);
        }
        if (!ok)
            ++recording.malformedLines;
    }
    return recording;
}

std::optional<EvdevRecording> EvdevRecording::loadEvemu(const std::string& path)
{
    // Binary mode keeps the bytes as they are; the parser trims any carriage returns.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    return parseEvemu(contents.str());
}

} // namespace tavirel
