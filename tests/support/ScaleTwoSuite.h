#pragma once

// A suite's tests run again at scale 2, in a second run of the same program (see ScaleTwoRun.h).

#include "support/ScaleTwoRun.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tavirel::test {

// Runs the tests that `filter` (a --gtest_filter pattern) names again at scale 2 and expects them all
// to pass; does nothing in that run itself (told apart by `variable`). `printed`, when given, receives
// what the run printed.
inline void expectFilterPassesAtScaleTwo(const char* variable, const QString& filter, QString* printed = nullptr)
{
    if (isScaleTwoRun(variable))
        return;
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    startAtScaleTwo(run, variable, { QStringLiteral("--gtest_filter=") + filter });
    // As long as it takes: the test's own time limit covers both runs.
    ASSERT_TRUE(run.waitForFinished(-1));
    const QString output = QString::fromLocal8Bit(run.readAll());
    if (printed)
        *printed = output;
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    // A filter that matches nothing passes too; the run counts only when it ran the tests.
    const QRegularExpressionMatch passed = QRegularExpression(QStringLiteral("\\[  PASSED  \\] (\\d+) test")).match(output);
    ASSERT_TRUE(passed.hasMatch()) << output.toStdString();
    EXPECT_GT(passed.captured(1).toInt(), 0) << filter.toStdString() << " ran no test at scale 2\n" << output.toStdString();
}

// The same for every test of `suite`.
inline void expectSuitePassesAtScaleTwo(const char* variable, const char* suite)
{
    expectFilterPassesAtScaleTwo(variable, QStringLiteral("%1.*").arg(QLatin1String(suite)));
}

} // namespace tavirel::test
