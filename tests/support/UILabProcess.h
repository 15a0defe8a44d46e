#pragma once

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <utility>
#include <vector>

namespace tavirel::test {

// Runs the real program as the UI lab, off screen, in a home of its own: HOME, the XDG folders and
// the temporary folder all lie in one temporary directory, and no TAVIREL_ switch of the caller's
// reaches it. What a run leaves in that home can be listed afterwards.
class UILabProcess {
public:
    struct Result {
        int status = -1;
        bool finished = false;
        QString out;
        QString err;
        // Whether standard error holds this exact line.
        bool errHasLine(const QString& line) const { return err.split(QLatin1Char('\n')).contains(line); }
    };

    UILabProcess()
    {
        for (const char* folder : { "home", "config", "data", "cache", "state", "runtime", "tmp", "out" })
            QDir(root_.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const QString& relative) const { return root_.filePath(relative); }
    // Where snapshots go: a folder of its own beside the home.
    QString output(const QString& name) const { return path(QStringLiteral("out/") + name); }

    Result run(const std::vector<std::pair<QString, QString>>& variables) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : environment.keys()) {
            if (name.startsWith(QStringLiteral("TAVIREL_")) && !name.startsWith(QStringLiteral("TAVIREL_PULSE")))
                environment.remove(name);
        }
        const std::pair<const char*, const char*> places[] = {
            { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" }, { "XDG_DATA_HOME", "data" },
            { "XDG_CACHE_HOME", "cache" }, { "XDG_STATE_HOME", "state" }, { "XDG_RUNTIME_DIR", "runtime" },
            { "TMPDIR", "tmp" },
        };
        for (const auto& [variable, folder] : places)
            environment.insert(QString::fromLatin1(variable), path(QString::fromLatin1(folder)));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TAVIREL_UI_LAB"), QStringLiteral("1"));
        for (const auto& [name, value] : variables)
            environment.insert(name, value);

        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(path(QStringLiteral("out")));
        process.start(QStringLiteral(TAVIREL_PROGRAM), { });
        Result result;
        result.finished = process.waitForFinished(60000);
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
        }
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // Every file under one of the home's folders, relative to that folder.
    QStringList files(const QString& folder) const
    {
        QStringList found;
        const QDir base(path(folder));
        QDirIterator it(base.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << base.relativeFilePath(it.next());
        found.sort();
        return found;
    }

private:
    QTemporaryDir root_;
};

} // namespace tavirel::test
