// How much of a two-finger turn reaches the level, on touchpads of different report cadences and sensor
// noise: every recording of the precision sweep (written by the build from
// tests/fixtures/make_precision_sweep.py) is replayed through the contact source, the touch monitor and the
// gesture monitor. Prints one row per cadence and noise, one column per turning speed; a cell is the share
// of the 90-degree turn delivered, the worse of the two directions. The last line names the worst cell and
// counts the false steps: steps against the turn, and steps from scrolls, pinches, spreads and drags.
// Goal: every cell within 90…105 %, no false step.

#include "support/PrecisionSweep.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

using namespace tavirel;
using namespace tavirel::test;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.kestrune.tavirel.*.info=false"));
    // With --each, one line per recording as well.
    const bool each = argc > 1 && std::string(argv[1]) == "--each";
    const std::vector<SweepRecording> recordings = sweepRecordings();
    if (recordings.empty()) {
        std::printf("precision: no sweep in %s (the build writes it)\n", sweepFolder().c_str());
        return 1;
    }

    using Row = std::pair<double, double>; // cadence, noise
    std::map<Row, std::map<double, double>> cells; // the share furthest from 100 % per speed
    std::vector<double> speeds;
    int falseAgainstTurn = 0;
    int falseWithoutTurn = 0;
    int notTurns = 0;
    double worst = 1;
    std::string worstName;
    for (const SweepRecording& r : recordings) {
        const SweepOutcome outcome = replaySweepRecording(r);
        if (each)
            std::printf("%-44s %4d frames %4d steps %7.1f° (%5.1f %%) %3d false, boost %.2f…%.2f level %+.3f\n",
                r.file.c_str(), outcome.frames, outcome.steps, outcome.delivered, outcome.share(r) * 100,
                outcome.falseSteps, outcome.steps ? outcome.smallestBoost : 0, outcome.largestBoost, outcome.levelChange);
        if (!r.isRotation()) {
            ++notTurns;
            falseWithoutTurn += outcome.falseSteps + outcome.actions;
            continue;
        }
        falseAgainstTurn += outcome.falseSteps;
        if (std::find(speeds.begin(), speeds.end(), r.speed) == speeds.end())
            speeds.push_back(r.speed);
        const double share = outcome.share(r);
        auto [cell, fresh] = cells[{ r.cadenceMs, r.noiseMm }].try_emplace(r.speed, share);
        if (!fresh && std::abs(share - 1) > std::abs(cell->second - 1))
            cell->second = share;
        if (std::abs(share - 1) > std::abs(worst - 1)) {
            worst = share;
            worstName = r.file;
        }
    }

    std::printf("delivered share of a 90-degree turn (worse direction), by report cadence and position noise\n");
    std::printf("cadence   noise  ");
    for (double speed : speeds)
        std::printf(" %5.0f°/s", speed);
    std::printf("\n");
    for (const auto& [row, bySpeed] : cells) {
        std::printf("%5.1f ms %4.2f mm ", row.first, row.second);
        for (double speed : speeds)
            std::printf(" %6.1f %%", bySpeed.at(speed) * 100);
        std::printf("\n");
    }
    std::printf("worst cell %.1f %% (%s); false steps %d (%d against the turn, %d in %d scrolls, pinches, "
                "spreads and drags); goal 90…105 %%, none\n",
        worst * 100, worstName.c_str(), falseAgainstTurn + falseWithoutTurn, falseAgainstTurn, falseWithoutTurn,
        notTurns);
    return 0;
}
