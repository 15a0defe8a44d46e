/*
 * Sets up, in a temporary folder of its own, a certificate authority, a server certificate and a
 * minisign key pair, then starts a Python HTTPS server on the folder's www and reads its three
 * ports from its output. The other methods write served files and redirect sidecars there, sign
 * files with the run's key and read the server's logs in the same folder. Any failed step records
 * problem_ and leaves the ports at zero, which isRunning() reports.
 */
#include "support/UpdateTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavirel::test {

UpdateTestServer::UpdateTestServer()
{
    const QString dir = folder_.path();
    QDir().mkpath(root());
    QFile extensions(dir + "/server.ext");
    extensions.open(QIODevice::WriteOnly);
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    extensions.close();

    // A new P-256 key, left unencrypted so openssl asks for no passphrase.
    const QStringList ecKey { "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes" };
    // Authority, server key and request, signed server certificate, release key: each needs the
    // ones before, so the first failure stops the chain; run() has then set problem_.
    if (!run("openssl", QStringList { "req", "-x509" } + ecKey
                + QStringList { "-keyout", dir + "/ca.key", "-out", dir + "/ca.pem", "-days", "2", "-subj", "/CN=Tavirel update test authority",
                    "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign" })
        || !run("openssl", QStringList { "req" } + ecKey + QStringList { "-keyout", dir + "/server.key", "-out", dir + "/server.csr", "-subj", "/CN=127.0.0.1" })
        || !run("openssl", { "x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.pem", "-CAkey", dir + "/ca.key", "-CAcreateserial",
                               "-out", dir + "/server.pem", "-days", "2", "-extfile", dir + "/server.ext" })
        || !run("minisign", { "-G", "-W", "-p", dir + "/release.pub", "-s", dir + "/release.key" }))
        return;

    QFile publicKey(dir + "/release.pub");
    publicKey.open(QIODevice::ReadOnly);
    // The key itself is the file's last line; trimming first keeps a trailing newline from making
    // that last line empty.
    publicKey_ = publicKey.readAll().trimmed().split('\n').last().trimmed().toStdString();

    const QString script = QFileInfo(QStringLiteral(TAVIREL_FIXTURES_DIR "/../support/https_test_server.py")).absoluteFilePath();
    // The server's errors show in the test's output; its standard output stays here for the ports.
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server's standard input stays a pipe from this process: a test that crashes, whose folder
    // nothing else would remove, ends the server with its folder at once, not at the end of its lifetime.
    server_.start("python3", { script, "--root", root(), "--cert", dir + "/server.pem", "--key", dir + "/server.key", "--lifetime", "600", "--log", dir + "/requests.log",
                               "--sent-log", dir + "/sent.log", "--proxy-log", dir + "/proxy.log",
                               "--parent", QString::number(QCoreApplication::applicationPid()), "--remove-folder", dir });
    // Generous: under a full parallel test run on a shared machine, Python alone can take seconds to start.
    // Each port is read once its whole line is there: a line can arrive in pieces.
    const auto portLine = [this] {
        // Each wait may last up to 60 s; the loop ends once a whole line is there or no data comes
        // in time.
        while (!server_.canReadLine() && server_.waitForReadyRead(60000)) { }
        // A missing or non-numeric line gives 0, which the caller treats as failure.
        return server_.canReadLine() ? server_.readLine().trimmed().toInt() : 0;
    };
    // Ports come in this order: encrypted, plain, proxy. The first zero stops the rest, so port_
    // stays 0 when the start itself fails.
    if (!server_.waitForStarted(60000) || (port_ = portLine()) == 0 || (plainPort_ = portLine()) == 0 || (proxyPort_ = portLine()) == 0)
        problem_ = "the test HTTPS server did not start";
}

UpdateTestServer::~UpdateTestServer()
{
    // Waiting after the kill lets the process be collected before the QProcess goes.
    if (server_.state() != QProcess::NotRunning) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

bool UpdateTestServer::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Standard input is closed so a tool that reads it sees its end rather than waiting.
    process.closeWriteChannel();
    // A timeout, a crash or a non-zero exit all count; the message joins the tool's merged output
    // and Qt's error text.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        problem_ = program + " failed: " + QString::fromLocal8Bit(process.readAll()) + process.errorString();
        return false;
    }
    return true;
}

QString UpdateTestServer::authorities() const
{
    return folder_.path() + "/ca.pem";
}

QString UpdateTestServer::root() const
{
    return folder_.path() + "/www";
}

std::string UpdateTestServer::address(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1/%2").arg(port_).arg(path).toStdString();
}

std::string UpdateTestServer::addressOnPlainPort(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1/%2").arg(plainPort_).arg(path).toStdString();
}

std::string UpdateTestServer::proxyAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(proxyPort_).toStdString();
}

QStringList UpdateTestServer::proxied() const
{
    QFile log(folder_.path() + "/proxy.log");
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Blank lines are dropped; an unreadable log gives an empty list.
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::string UpdateTestServer::sign(const QString& file, const std::string& trustedComment) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString signature = file + ".minisig";
    // The old signature goes first, so a failed signing returns empty text instead of an earlier
    // signature.
    QFile::remove(signature);
    process.start("minisign", { "-S", "-s", folder_.path() + "/release.key", "-m", file, "-x", signature, "-t",
                                  QString::fromStdString(trustedComment) });
    process.closeWriteChannel();
    process.waitForFinished(60000);
    QFile text(signature);
    text.open(QIODevice::ReadOnly);
    return text.readAll().toStdString();
}

void UpdateTestServer::put(const QString& path, const QByteArray& data) const
{
    const QString target = root() + "/" + path;
    // Makes the folders of a nested path such as "rel/app.tar.xz".
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(data);
}

// Built from the last hop back: path "rel/app.tar.xz" with 2 hops makes app.tar.xz.hop2 pointing
// to app.tar.xz, then app.tar.xz.hop1 pointing to hop2, and returns "rel/app.tar.xz.hop1".
QString UpdateTestServer::redirectChain(const QString& path, int hops, const QString& end) const
{
    const QString name = QFileInfo(path).fileName();
    // The folder keeps its trailing slash, and is empty for a path without one.
    const QString folder = path.left(path.size() - name.size());
    QString next = end.isEmpty() ? name : end;
    for (int hop = hops; hop >= 1; --hop) {
        const QString hopName = QStringLiteral("%1.hop%2").arg(name).arg(hop);
        put(folder + hopName, QByteArray());
        put(folder + hopName + ".redirect", next.toUtf8());
        next = hopName;
    }
    return hops == 0 ? path : folder + next;
}

QStringList UpdateTestServer::requests() const
{
    QFile log(folder_.path() + "/requests.log");
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::optional<uint64_t> UpdateTestServer::bytesSent(const QString& path) const
{
    QFile log(folder_.path() + "/sent.log");
    if (!log.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<uint64_t> sent;
    for (const QByteArray& line : log.readAll().split('\n')) {
        // Each line is "path<TAB>count"; splitting at the last tab leaves any tab in the path with
        // the path, and tab > 0 skips lines without one.
        const qsizetype tab = line.lastIndexOf('\t');
        if (tab > 0 && QString::fromUtf8(line.left(tab)) == path)
            sent = line.mid(tab + 1).toULongLong();
    }
    // A later line for the same path replaces an earlier one, so the last answer counts.
    return sent;
}

} // namespace tavirel::test
