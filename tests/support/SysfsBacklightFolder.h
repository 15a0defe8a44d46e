#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavirel::test {

// A stand-in for /sys/class/backlight in a temporary folder: one folder per device holding the files
// the kernel provides. A null text leaves that file out.
class SysfsBacklightFolder {
public:
    void add(const QString& name, const char* type, const char* brightness, const char* maximum)
    {
        QDir(dir_.path()).mkpath(name);
        write(name + "/type", type);
        write(name + "/brightness", brightness);
        write(name + "/max_brightness", maximum);
    }
    void write(const QString& file, const char* text)
    {
        if (!text)
            return;
        QFile f(dir_.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
        f.write(text);
    }
    QString root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

} // namespace tavirel::test
