#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavirel::test {

// A loopback HTTPS server for the update tests, with a certificate authority and a minisign key made
// for this run only. The server serves the files under root(); a file's sidecar changes how it is
// served (see tests/support/https_test_server.py). Clients trust the authority through authorities() alone.
// The server ends with the test process that made it, however that ends.
class UpdateTestServer {
public:
    // Makes the certificates and the signing key and starts the server; check isRunning().
    UpdateTestServer();
    ~UpdateTestServer();

    bool isRunning() const { return port_ != 0; }
    // Why starting failed, for the test's message.
    const QString& problem() const { return problem_; }

    // The server's process, and the run's folder (certificates, keys, served files, logs), which the
    // server removes as it ends when the test that started it ended first.
    qint64 processId() const { return server_.processId(); }
    QString folder() const { return folder_.path(); }

    QString root() const;
    std::string address(const QString& path) const;
    // An https: address of `path` on the port where the same files are served without encryption.
    std::string addressOnPlainPort(const QString& path) const;
    // The address of the server's HTTP proxy, which tunnels CONNECT requests to loopback ports, as
    // `https_proxy` names it.
    std::string proxyAddress() const;
    // The targets ("host:port") of the CONNECT requests the proxy was sent so far, in order.
    QStringList proxied() const;
    // The run's own authority as a PEM file, to trust it and nothing else.
    QString authorities() const;

    // The public key of the run's release key (made with the minisign tool), as builds compile it in.
    const std::string& publicKey() const { return publicKey_; }
    // Signs `file` with the release key through the minisign tool; returns the .minisig text.
    std::string sign(const QString& file, const std::string& trustedComment) const;

    // Writes `data` to root()/path, making folders.
    void put(const QString& path, const QByteArray& data) const;
    // Makes `hops` redirects in front of root()/path, each answering 302 to the next and the last to
    // `end`, or to `path` itself when `end` is empty (names relative to its folder); returns the first
    // one's path, or `path` for none.
    QString redirectChain(const QString& path, int hops, const QString& end = {}) const;
    // The paths asked for so far, in the order they were asked for.
    QStringList requests() const;
    // The body bytes (for a flood, every byte) the server's socket took for the last answer to `path`
    // (as asked for, with its leading slash), counted when that answer ended; none while it lasts or before it is asked for.
    // Bytes the client never read count too: it is what the server sent, not what the client kept.
    std::optional<uint64_t> bytesSent(const QString& path) const;

private:
    bool run(const QString& program, const QStringList& arguments);

    QTemporaryDir folder_;
    QProcess server_;
    int port_ = 0;
    int plainPort_ = 0;
    int proxyPort_ = 0;
    QString problem_;
    std::string publicKey_;
};

} // namespace tavirel::test
