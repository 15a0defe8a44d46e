// How much of a two-finger turn reaches the level, on touchpads of different report cadences and sensor
// noise: every recording of the precision sweep (written by the build from
// tests/fixtures/make_precision_sweep.py) is replayed through the contact source, the touch monitor and the
// gesture monitor. Prints one row per cadence and noise, one column per turning speed, for turns of both
// fingers about their middle and, beside them, for pivots (one finger rests, the other circles it); a cell
// is the share of the 90-degree turn delivered, the worst of the two directions (and, for pivots, of the
// three radii). The last lines name the worst cells and count the false steps: steps against the turn, and
// steps from scrolls, pinches, spreads and drags. Goal: every cell within 90…105 %, no false step.

#include "support/PrecisionSweep.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace tavirel;
using namespace tavirel::test;

namespace {

// The share furthest from 100 % per cadence and noise and per speed, for one kind of turn.
class ShareTable {
public:
    void add(const SweepRecording& r, double share)
    {
        if (std::find(speeds_.begin(), speeds_.end(), r.speed) == speeds_.end())
            speeds_.push_back(r.speed);
        auto [cell, fresh] = cells_[{ r.cadenceMs, r.noiseMm }].try_emplace(r.speed, share);
        if (!fresh && std::abs(share - 1) > std::abs(cell->second - 1))
            cell->second = share;
        if (std::abs(share - 1) > std::abs(worst_ - 1)) {
            worst_ = share;
            worstName_ = r.file;
        }
    }

    void printHeader() const
    {
        for (double speed : speeds_)
            std::printf(" %5.0f°/s", speed);
    }

    void printRow(std::pair<double, double> row) const
    {
        const auto found = cells_.find(row);
        for (double speed : speeds_) {
            if (found == cells_.end() || !found->second.contains(speed))
                std::printf("        —");
            else
                std::printf(" %6.1f %%", found->second.at(speed) * 100);
        }
    }

    std::vector<std::pair<double, double>> rows() const
    {
        std::vector<std::pair<double, double>> rows;
        for (const auto& [row, bySpeed] : cells_)
            rows.push_back(row);
        return rows;
    }

    void printWorst(const char* what) const
    {
        std::printf("worst %s cell %.1f %% (%s)\n", what, worst_ * 100, worstName_.c_str());
    }

private:
    std::map<std::pair<double, double>, std::map<double, double>> cells_;
    std::vector<double> speeds_;
    double worst_ = 1;
    std::string worstName_;
};

} // namespace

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

    ShareTable symmetric;
    ShareTable pivots;
    std::map<double, ShareTable> pivotsByRadius;
    int falseAgainstTurn = 0;
    int falseWithoutTurn = 0;
    int notTurns = 0;
    for (const SweepRecording& r : recordings) {
        const SweepOutcome outcome = replaySweepRecording(r);
        if (each)
            std::printf("%-44s %4d frames %4d steps %7.1f° (%5.1f %%) %3d false, boost %.2f…%.2f level %+.3f\n",
                r.file.c_str(), outcome.frames, outcome.steps, outcome.delivered, outcome.share(r) * 100,
                outcome.falseSteps, outcome.steps ? outcome.smallestBoost : 0, outcome.largestBoost, outcome.levelChange);
        if (!r.isTurn()) {
            ++notTurns;
            falseWithoutTurn += outcome.falseSteps + outcome.actions;
            continue;
        }
        falseAgainstTurn += outcome.falseSteps;
        if (r.isPivot()) {
            pivots.add(r, outcome.share(r));
            pivotsByRadius[r.radiusMm].add(r, outcome.share(r));
        } else {
            symmetric.add(r, outcome.share(r));
        }
    }

    std::printf("delivered share of a 90-degree turn (worse direction), by report cadence and position noise\n");
    std::printf("                  both fingers turn%*s| one finger rests (worst of the radii)\n", 30, "");
    std::printf("cadence   noise  ");
    symmetric.printHeader();
    std::printf(" |");
    pivots.printHeader();
    std::printf("\n");
    std::vector<std::pair<double, double>> rows = symmetric.rows();
    for (const auto& row : pivots.rows())
        if (std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    for (const auto& row : rows) {
        std::printf("%5.1f ms %4.2f mm ", row.first, row.second);
        symmetric.printRow(row);
        std::printf(" |");
        pivots.printRow(row);
        std::printf("\n");
    }
    symmetric.printWorst("symmetric");
    for (const auto& [radius, table] : pivotsByRadius) {
        const std::string what = "pivot (" + std::to_string(static_cast<int>(radius)) + " mm)";
        table.printWorst(what.c_str());
    }
    std::printf("false steps %d (%d against the turn, %d in %d scrolls, pinches, spreads and drags); goal 90…105 %%, "
                "none\n",
        falseAgainstTurn + falseWithoutTurn, falseAgainstTurn, falseWithoutTurn, notTurns);
    return 0;
}
