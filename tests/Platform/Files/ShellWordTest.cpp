#include "Platform/Files/PathName.h"
#include "Platform/Files/ShellWord.h"

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

using namespace tavirel;

namespace {

// What bash, the shell a person pastes into on Debian, makes of `word`: the bytes of its one argument.
QByteArray bashReads(const QString& word)
{
    QProcess bash;
    bash.start(QStringLiteral("/bin/bash"), { QStringLiteral("--norc"), QStringLiteral("-c"), QStringLiteral("printf %s ") + word });
    bash.waitForFinished(10000);
    return bash.exitCode() == 0 ? bash.readAllStandardOutput() : QByteArray("(bash failed: ") + bash.readAllStandardError() + ')';
}

} // namespace

// Every name, whatever its bytes, comes back from bash as that very name, absolute, so that a command
// names the same place from any terminal; and the word itself is one line of text with nothing a
// console and a card would show differently (no byte that is not UTF-8, no control character).
TEST(ShellWord, EveryNamePastesBackAsItWas)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray here = QDir(temp.path()).canonicalPath().toUtf8();
    const struct {
        const char* what;
        QByteArray name; // relative to `here` where it does not begin with "/"
    } cases[] = {
        { "plain", here + "/config/tavirel" },
        { "a blank and a quote", here + "/it's my config" },
        { "what the shell expands", here + "/$HOME `id` $(id) *?[a] ~x !y" },
        { "UTF-8", here + "/caf\xc3\xa9" },
        { "a byte that is not UTF-8", here + "/caf\xe9" },
        { "several such bytes among quotes", here + "/a'\xff\xfe b\x80" },
        { "a newline, a tab, DEL and a C1 control", here + "/a\nb\tc\x7f" "d\xc2\x85" "e" },
        { "a relative name that begins with a dash", "-h/.config" },
        { "a bare relative name", "conf" },
    };
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString word = ShellWord::of(PathName::fromBytes(c.name));
        const QByteArray absolute = c.name.startsWith('/') ? c.name : here + '/' + c.name;
        EXPECT_EQ(bashReads(word), absolute) << word.toStdString();
        EXPECT_TRUE(word.startsWith(QLatin1Char('/')) || word.startsWith(QLatin1Char('\''))) << word.toStdString();
        EXPECT_TRUE(std::none_of(word.begin(), word.end(), [](QChar ch) { return ch.isSurrogate() || ch.unicode() < 0x20 || ch.unicode() == 0x7F; }))
            << word.toStdString();
        EXPECT_EQ(PathName::fromBytes(word.toUtf8()), word) << "the console prints what the card shows";
    }
    EXPECT_EQ(ShellWord::of(QStringLiteral("/home/u/.config/tavirel")), QStringLiteral("/home/u/.config/tavirel")) << "bare where plain";
    ASSERT_TRUE(QDir::setCurrent(previous));
}
