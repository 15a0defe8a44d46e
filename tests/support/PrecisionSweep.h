#pragma once

// The precision sweep: two-finger gestures recorded on pads of several report cadences and sensor noises
// (tests/fixtures/make_precision_sweep.py, which the build runs into its own folder), each replayed through
// the contact source, the touch monitor and the gesture monitor onto the in-memory speaker. Shared by the
// test that holds the goals and the benchmark that prints the table.

#include "Core/RotationVolumeMapper.h"
#include "Platform/Touchpad/EvdevRecording.h"
#include "support/GestureMonitorHarness.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace tavirel::test {

struct SweepRecording {
    std::string file;
    std::string kind; // rotation (both fingers turn), pivot (one rests), scroll, pinch, spread or drag
    double cadenceMs = 0;
    double noiseMm = 0;
    double speed = 0; // degrees per second for a turn, millimetres per second otherwise
    double turn = 0; // degrees the gesture should deliver, clockwise positive; 0 for no turn
    double radiusMm = 0; // how far a pivot's moving finger circles the resting one; 0 for other kinds

    bool isRotation() const { return kind == "rotation"; }
    bool isPivot() const { return kind == "pivot"; }
    bool isTurn() const { return isRotation() || isPivot(); }
};

// What one replay delivered.
struct SweepOutcome {
    int frames = 0;
    double delivered = 0; // degrees of every applied rotation step
    int steps = 0;
    // Steps against the turn, or for a gesture that is no turn, every step.
    int falseSteps = 0;
    int actions = 0;
    float levelChange = 0;
    // Level change per degree of a step over the unboosted change, for steps the level's ends did not cut:
    // 1 without the speed boost, up to 2 with it.
    double smallestBoost = std::numeric_limits<double>::infinity();
    double largestBoost = 0;
    double meanBoost = 0;

    double share(const SweepRecording& recording) const
    {
        return recording.turn != 0 ? delivered / recording.turn : 0;
    }
};

inline std::string sweepFolder()
{
    return TAVIREL_SWEEP_DIR;
}

// The sweep's recordings in the order written; empty when the sweep was not written.
inline std::vector<SweepRecording> sweepRecordings()
{
    std::vector<SweepRecording> recordings;
    std::ifstream in(sweepFolder() + "/sweep.tsv");
    std::string line;
    std::getline(in, line); // the column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        SweepRecording r;
        if (fields >> r.file >> r.kind >> r.cadenceMs >> r.noiseMm >> r.speed >> r.turn >> r.radiusMm)
            recordings.push_back(r);
    }
    return recordings;
}

inline SweepOutcome replaySweepRecording(const SweepRecording& recording)
{
    SweepOutcome outcome;
    auto stream = EvdevRecording::loadEvemu(sweepFolder() + "/" + recording.file);
    if (!stream)
        return outcome;
    GestureMonitorHarness h({ std::move(*stream) });
    const float startLevel = h.speakerVolume();
    h.monitor->start();
    outcome.frames = h.touchpads.deliverAll([] { GestureMonitorHarness::processMainQueue(); });
    h.monitor->stop();

    const RotationVolumeMapper mapper;
    const double unboostedPerDegree = mapper.scalarPerDegree * multiplier(SensitivityLevel::medium);
    double previousRotation = 0;
    float previousLevel = startLevel;
    double boostSum = 0;
    int boosted = 0;
    for (const OverlaySnapshot& s : h.snapshots) {
        const double step = s.rotationDegrees - previousRotation;
        const float levelStep = s.level - previousLevel;
        previousRotation = s.rotationDegrees;
        previousLevel = s.level;
        ++outcome.steps;
        outcome.delivered += step;
        if (recording.turn == 0 || step * recording.turn < 0)
            ++outcome.falseSteps;
        if (s.level > 0 && s.level < 1 && step != 0) {
            const double boost = levelStep / (step * unboostedPerDegree);
            outcome.smallestBoost = std::min(outcome.smallestBoost, boost);
            outcome.largestBoost = std::max(outcome.largestBoost, boost);
            boostSum += boost;
            ++boosted;
        }
    }
    outcome.meanBoost = boosted ? boostSum / boosted : 0;
    outcome.levelChange = h.speakerVolume() - startLevel;
    outcome.actions = static_cast<int>(std::count_if(h.outputs.begin(), h.outputs.end(),
        [](const std::string& line) { return line.rfind("action ", 0) == 0 || line.rfind("threeFinger ", 0) == 0; }));
    return outcome;
}

} // namespace tavirel::test
