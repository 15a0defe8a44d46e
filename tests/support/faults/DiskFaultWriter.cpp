// Writes as the program does, for a test that makes the disk fail under it (FailingDiskCalls):
//   disk_fault_writer export <path> <text>   exports <text> to <path> as the Data card does
//   disk_fault_writer settings <folder>      changes one setting of the suite "suite" in <folder>
// and prints what the person is told: the export's status line, or why the settings were not written
// ("written" when they were).
#include "Core/Clock.h"
#include "Platform/Settings/FileDefaults.h"
#include "Views/Popover/StatisticsDataActions.h"

#include <QString>

#include <cstdio>
#include <cstring>

using namespace tavirel;

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "export") == 0) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        const QByteArray text(argv[3]);
        StatisticsDataActions actions({
            [path](QWidget*) { return std::optional<QString>(path); },
            [text](QString*) { return std::optional<QByteArray>(text); },
            nullptr,
            nullptr,
        });
        actions.exportStatistics(nullptr);
        std::printf("%s\n", actions.dataStatus().value_or(QString()).toUtf8().constData());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "settings") == 0) {
        const FixedClock clock(1700000000);
        FileDefaults suite(QStringLiteral("suite"), clock, QString::fromLocal8Bit(argv[2]));
        QString told = QStringLiteral("written");
        suite.setWriteFailureHandler([&told](const Defaults::WriteProblem& problem) { told = problem.reason; });
        suite.setBool(QStringLiteral("isEnabled"), false);
        std::printf("%s\n", told.toUtf8().constData());
        return 0;
    }
    std::fprintf(stderr, "usage: %s export <path> <text> | settings <folder>\n", argv[0]);
    return 2;
}
