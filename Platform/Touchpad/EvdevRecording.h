#pragma once

#include "Platform/Touchpad/EvdevEvent.h"
#include "Platform/Touchpad/EvdevTouchpadAxes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavirel {

// A touchpad's event stream recorded in the evemu text format: the device header ("N:" name,
// "A: <code> <min> <max> <fuzz> <flat> [<resolution>]" axes, hexadecimal codes) and the events
// ("E: <sec>.<usec> <type> <code> <value>", type and code hexadecimal, value decimal). Comments and
// lines this reader does not use are skipped; malformed lines are skipped and counted, so a damaged
// or cut-off recording still yields every event that could be read.
struct EvdevRecording {
    std::string name;
    EvdevTouchpadAxes axes;
    std::vector<EvdevEvent> events;
    int malformedLines = 0;

    static EvdevRecording parseEvemu(std::string_view text);
    // Reads and parses a file; absent when it cannot be read.
    static std::optional<EvdevRecording> loadEvemu(const std::string& path);
};

} // namespace tavirel
