#pragma once

// Figures and checks at scale 2 come from a second run of the same program with QT_SCALE_FACTOR=2,
// since the scale of the screens is fixed when the application starts. The second run is told apart
// by a variable of the caller's naming.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace tavirel::test {

// True in the second run.
inline bool isScaleTwoRun(const char* variable)
{
    return qEnvironmentVariableIsSet(variable);
}

// Starts this program again at scale 2 with `arguments` in `run`.
inline void startAtScaleTwo(QProcess& run, const char* variable, const QStringList& arguments = { })
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    environment.insert(QString::fromLatin1(variable), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.start(QCoreApplication::applicationFilePath(), arguments);
}

// Runs this program again at scale 2 with `arguments`, its output going to this one's, and waits.
inline void runAtScaleTwo(const char* variable, const QStringList& arguments = { }, int timeoutMs = 300000)
{
    QProcess scaled;
    scaled.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    startAtScaleTwo(scaled, variable, arguments);
    scaled.waitForFinished(timeoutMs);
}

} // namespace tavirel::test
