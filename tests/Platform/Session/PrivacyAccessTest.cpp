/*
 * Tests LinuxPrivacyAccess with its system probes replaced by lambdas over a Probe's fields, so
 * each test sets what the system reports and reads back which help panes were shown. The tests
 * cover several mappings: touchpad node readability and the installed rule to TouchpadAccess and
 * input-monitoring trust, synthesis to accessibility, and settings addresses to help. Further
 * tests check that the help text carries the shipped udev rule and its commands, and that those
 * commands run the same steps through sudo and su when pasted into an interactive bash. The last
 * test checks that the help panel is non-modal, plain text, and reused when asked for again.
 */
#include "Platform/Session/PrivacyAccess.h"
#include "Platform/Session/PrivacyAccessTouchpadNodes.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "Platform/Session/HelpPanels.h"
#include "Platform/Session/LinuxPrivacyAccess.h"

using namespace tavirel;

namespace {

// The lambdas capture this and read the fields at each call, so changing a field after access()
// changes what that same LinuxPrivacyAccess sees; the Probe must outlive every access it makes.
struct Probe {
    QStringList nodes;
    QStringList readable;
    bool canSynthesize = false;
    bool ruleInstalled = false;
    std::vector<PrivacyPane> shown;

    LinuxPrivacyAccess access()
    {
        // The five callbacks are given positionally (node list, per-node readability, synthesis,
        // pane shown, rule installed), so their order must follow the aggregate the constructor
        // takes.
        return LinuxPrivacyAccess({ [this] { return nodes; }, [this](const QString& n) { return readable.contains(n); },
            [this] { return canSynthesize; }, [this](PrivacyPane pane) { shown.push_back(pane); },
            [this] { return ruleInstalled; } });
    }
};

} // namespace

TEST(LinuxPrivacyAccess, InputMonitoringIsHeldWhenAnyTouchpadNodeCanBeRead)
{
    struct Case {
        QStringList nodes;
        QStringList readable;
        bool ruleInstalled;
        TouchpadAccess touchpad;
    };
    // Only one readable node is needed: in the last case event4 is unreadable but event9 is
    // readable, giving readable. With nodes present and none readable, the installed rule alone
    // chooses between unreadable and unreadableRuleInstalled.
    const Case cases[] = {
        // Nothing connected is not a missing grant, whatever the rule.
        { { }, { }, false, TouchpadAccess::noTouchpad },
        { { }, { }, true, TouchpadAccess::noTouchpad },
        { { "/dev/input/event4" }, { }, false, TouchpadAccess::unreadable },
        { { "/dev/input/event4" }, { }, true, TouchpadAccess::unreadableRuleInstalled },
        { { "/dev/input/event4", "/dev/input/event9" }, { "/dev/input/event9" }, false, TouchpadAccess::readable },
    };
    for (const Case& c : cases) {
        Probe probe;
        probe.nodes = c.nodes;
        probe.readable = c.readable;
        probe.ruleInstalled = c.ruleInstalled;
        auto access = probe.access();
        EXPECT_EQ(access.touchpadAccess(), c.touchpad) << c.nodes.join(',').toStdString() << c.ruleInstalled;
        // Trust and the request both hold exactly when the touchpad is readable; the other three
        // states count as not granted.
        const bool granted = c.touchpad == TouchpadAccess::readable;
        EXPECT_EQ(access.isInputMonitoringTrusted(), granted) << c.nodes.join(',').toStdString();
        EXPECT_EQ(access.requestInputMonitoring(), granted);
        EXPECT_TRUE(probe.shown.empty()); // the request raises nothing; the pane opened next guides
    }
}

// A fresh Probe cannot synthesize, so accessibility starts untrusted; only a request with its flag
// true shows the pane, and once synthesis works, even a flagged request shows nothing.
TEST(LinuxPrivacyAccess, AccessibilityFollowsSynthesisAndItsPromptShowsHelpOnlyWhenMissing)
{
    Probe probe;
    auto access = probe.access();
    EXPECT_FALSE(access.isAccessibilityTrusted());
    EXPECT_FALSE(access.requestAccessibility(false));
    EXPECT_TRUE(probe.shown.empty());
    EXPECT_FALSE(access.requestAccessibility(true));
    EXPECT_EQ(probe.shown, std::vector<PrivacyPane> { PrivacyPane::accessibility });

    // The same access object is reused: it sees the new canSynthesize through the Probe's lambda.
    probe.canSynthesize = true;
    probe.shown.clear();
    EXPECT_TRUE(access.isAccessibilityTrusted());
    EXPECT_TRUE(access.requestAccessibility(true));
    EXPECT_TRUE(probe.shown.empty());
}

// Only the two pane addresses are handled, each showing its own pane in call order; another scheme
// or a web address returns false and shows nothing.
TEST(LinuxPrivacyAccess, PaneAddressesOpenTheirHelpAndOthersNothing)
{
    Probe probe;
    auto access = probe.access();
    EXPECT_TRUE(access.openSettingsAddress(QUrl(PrivacyAccess::inputMonitoringAddress)));
    EXPECT_TRUE(access.openSettingsAddress(QUrl(PrivacyAccess::accessibilityAddress)));
    EXPECT_FALSE(access.openSettingsAddress(QUrl("tavirel-settings:privacy")));
    EXPECT_FALSE(access.openSettingsAddress(QUrl("https://example.org")));
    EXPECT_EQ(probe.shown, (std::vector<PrivacyPane> { PrivacyPane::inputMonitoring, PrivacyPane::accessibility }));
}

TEST(LinuxPrivacyAccess, HelpCarriesTheShippedTouchpadRule)
{
    // The file is trimmed before comparing, so a trailing newline in the shipped rule does not
    // matter.
    QFile rule(QStringLiteral(TAVIREL_FIXTURES_DIR "/../../resources/60-tavirel-touchpad.rules"));
    ASSERT_TRUE(rule.open(QIODevice::ReadOnly));
    const QString shipped = QString::fromUtf8(rule.readAll()).trimmed();
    EXPECT_EQ(shipped, PrivacyAccess::touchpadRule());
    EXPECT_TRUE(shipped.contains("ENV{ID_INPUT_TOUCHPAD}==\"1\"") && shipped.contains("TAG+=\"uaccess\""));

    // One command, on one line, so that it is copied whole.
    const QString command = "echo '" + shipped + "' | sudo tee /etc/udev/rules.d/60-tavirel-touchpad.rules && "
                            "sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=input";
    // The rule goes inside single quotes for echo, so it must hold no single quote of its own.
    EXPECT_EQ(PrivacyAccess::touchpadRuleCommand(), command);
    // Blank lines on both sides make the command a paragraph of its own in the help.
    EXPECT_TRUE(PrivacyAccess::helpText(PrivacyPane::inputMonitoring).contains("\n\n" + command + "\n\n"));
    EXPECT_TRUE(PrivacyAccess::helpText(PrivacyPane::accessibility).contains("/dev/uinput"));
}

TEST(LinuxPrivacyAccess, InputMonitoringHelpSaysWhatFitsTheTouchpad)
{
    const auto help = [](TouchpadAccess touchpad) { return PrivacyAccess::helpText(PrivacyPane::inputMonitoring, touchpad); };
    EXPECT_TRUE(help(TouchpadAccess::noTouchpad).startsWith("No touchpad is connected"));
    EXPECT_TRUE(help(TouchpadAccess::noTouchpad).contains("nothing to grant"));
    EXPECT_TRUE(help(TouchpadAccess::unreadableRuleInstalled).contains("plug it in again, or log out and back in"));
    // Only the unreadable state offers the sudo command; the other three states have nothing to
    // install.
    for (TouchpadAccess touchpad : { TouchpadAccess::noTouchpad, TouchpadAccess::unreadableRuleInstalled, TouchpadAccess::readable })
        EXPECT_FALSE(help(touchpad).contains("sudo")) << int(touchpad);
    EXPECT_TRUE(help(TouchpadAccess::unreadable).contains(PrivacyAccess::touchpadRuleCommand()));
}

namespace {

// Stand-ins for the programs the help's commands run, each writing what it was given to `calls`: sudo
// runs its command as given, su runs the one command of `su - -c '…'` with /bin/sh as root's shell would.
struct GrantTools {
    QTemporaryDir folder;
    // Declared after folder, so folder exists when this path is built; reordering the members
    // would break it.
    QString calls = folder.filePath("calls");

    GrantTools()
    {
        const auto tool = [this](const QString& name, const QString& body) {
            QFile file(folder.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        // Each logging tool appends its own name and arguments as one line, e.g. "udevadm control
        // --reload".
        const QString log = "printf '%s\\n' \"$(basename \"$0\") $*\" >> '" + calls + "'";
        tool("sudo", "exec \"$@\"");
        // The script accepts only the exact shape "- -c command" with three arguments, otherwise
        // exits 9 and logs nothing, so a wrongly quoted su command shows as missing calls.
        tool("su", "[ \"$1\" = - ] && [ \"$2\" = -c ] && [ $# -eq 3 ] || exit 9\nexec /bin/sh -c \"$3\"");
        // tee logs its arguments, then appends what it read, so the rule text follows the tee line
        // in calls.
        tool("tee", log + "\ncat >> '" + calls + "'");
        tool("modprobe", log);
        tool("udevadm", log);
    }

    // Pastes `text` into an interactive bash, as a person does in a terminal (history expansion and
    // all); returns the calls the tools saw.
    QString paste(const QString& text)
    {
        QFile::remove(calls);
        QProcess bash;
        QProcessEnvironment environment;
        // The tool folder comes first on PATH, so these scripts answer for sudo, su, tee, modprobe
        // and udevadm.
        environment.insert("PATH", folder.path() + ":/usr/bin:/bin");
        environment.insert("HISTFILE", "/dev/null");
        bash.setProcessEnvironment(environment);
        // -i makes bash interactive, so history expansion applies and an unquoted "!" would alter
        // the command; --norc and --noprofile keep the user's setup out.
        bash.start("/bin/bash", { "--norc", "--noprofile", "-i" });
        // The trailing exit ends the shell; the wait is capped at ten seconds.
        bash.write((text + "\nexit\n").toUtf8());
        bash.closeWriteChannel();
        bash.waitForFinished(10000);
        QFile file(calls);
        // If no tool ran, there is no calls file and the result is empty, which fails the
        // comparison.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace

// Every permission's commands come with sudo and, for a user without sudo, as root through su; both run
// the same steps, exactly as shown, when pasted into a terminal. The su form quotes a command holding
// single quotes, double quotes and "!".
TEST(LinuxPrivacyAccess, TheHelpsCommandsRunTheSameStepsWithSudoAndThroughSu)
{
    const QString uinputRule = R"(KERNEL=="uinput", SUBSYSTEM=="misc", OPTIONS+="static_node=uinput", TAG+="uaccess")";
    const struct {
        PrivacyPane pane;
        QString calls;
    } cases[] = {
        { PrivacyPane::inputMonitoring, "tee /etc/udev/rules.d/60-tavirel-touchpad.rules\n" + PrivacyAccess::touchpadRule()
                                            + "\nudevadm control --reload\nudevadm trigger --subsystem-match=input\n" },
        { PrivacyPane::accessibility, "tee /etc/udev/rules.d/60-tavirel-uinput.rules\n" + uinputRule
                                          + "\nmodprobe uinput\nudevadm control --reload\nudevadm trigger --subsystem-match=misc\n" },
    };
    GrantTools tools;
    for (const auto& c : cases) {
        SCOPED_TRACE(PrivacyAccess::title(c.pane).toStdString());
        const QString sudo = PrivacyAccess::sudoCommands(c.pane);
        const QString su = PrivacyAccess::suCommand(PrivacyAccess::rootCommand(c.pane));
        EXPECT_TRUE(su.startsWith("su - -c '")) << su.toStdString();
        // The sudo form has one command per line; dropping "sudo " and joining the lines with " &&
        // " must give the root command exactly, e.g. "sudo a\nsudo b" becomes "a && b".
        EXPECT_EQ(QString(sudo).remove("sudo ").replace('\n', " && "), PrivacyAccess::rootCommand(c.pane));
        const QString help = PrivacyAccess::helpText(c.pane);
        EXPECT_TRUE(help.contains("\n\n" + sudo + "\n\n")) << help.toStdString();
        EXPECT_TRUE(help.contains("\n\n" + su + "\n\n")) << help.toStdString();
        // Both forms must log the very same calls, in order, including the rule text tee received.
        EXPECT_EQ(tools.paste(sudo), c.calls);
        EXPECT_EQ(tools.paste(su), c.calls);
    }
    // Key Control's help says that its commands serve on X11 too, where the X server lacks XTest.
    EXPECT_TRUE(PrivacyAccess::helpText(PrivacyPane::accessibility).contains("on an X server without XTest"));
}

// Readability is tested by opening: an existing empty file counts, and a path that does not exist
// does not.
TEST(TouchpadNodes, ReadabilityIsAnActualOpen)
{
    QTemporaryDir temp;
    QFile node(temp.path() + "/event3");
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    EXPECT_TRUE(isEventNodeReadable(node.fileName()));
    EXPECT_FALSE(isEventNodeReadable(temp.path() + "/event4"));
    EXPECT_NO_FATAL_FAILURE(touchpadEventNodes()); // no touchpad here: an empty list, no crash
}

TEST(LinuxPrivacyAccess, HelpPanelShowsThePlainCommandsWithoutBlocking)
{
    // showHelpPanel is static; HelpPanels::panel then looks the panel up by pane.
    LinuxPrivacyAccess::showHelpPanel(PrivacyPane::inputMonitoring);
    QWidget* panel = HelpPanels::panel(PrivacyPane::inputMonitoring);
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isModal());
    EXPECT_EQ(panel->windowTitle(), "Tavirel — Touchpad Access");
    auto* text = panel->findChild<QLabel*>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(text->text(), PrivacyAccess::helpText(PrivacyPane::inputMonitoring));
    // A render of the panel is saved to the renders folder.
    panel->grab().save(TAVIREL_RENDERS_DIR "/privacy-help-input-monitoring.png");
    // Asked for again in another state, the one panel says what holds now.
    LinuxPrivacyAccess::showHelpPanel(PrivacyPane::inputMonitoring, TouchpadAccess::unreadableRuleInstalled);
    // The second call updates the same widget instead of opening another, and its label now holds
    // the text for the new state.
    EXPECT_EQ(HelpPanels::panel(PrivacyPane::inputMonitoring), panel);
    EXPECT_EQ(text->text(), PrivacyAccess::helpText(PrivacyPane::inputMonitoring, TouchpadAccess::unreadableRuleInstalled));
    panel->close();
}
