#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tavirel::test {

// A small file system of its own (tmpfs) for one test, which fill() leaves with no room at all, as a
// full disk is: a new file can still be made, but no byte written to it finds room. Unmounted when it
// goes. Mounting needs root; where it is not permitted, `skipReason` says why and the test skips.
class FullFileSystem {
public:
    explicit FullFileSystem(const char* size = "64k");
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool isMounted() const { return mounted_; }
    QString path() const { return folder_.path(); }
    // Takes up every byte still free with one file, "filler", beside what was made before.
    void fill() const;

    QString skipReason;

private:
    QTemporaryDir folder_;
    bool mounted_ = false;
};

} // namespace tavirel::test
