#include "Views/Popover/ShortcutRecorderButton.h"

#include "Views/Kit/ZeriAccessible.h"
#include "Views/Popover/ShortcutRecorderText.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <functional>

namespace tavirel {

namespace {
int monitorCount = 0;
} // namespace

// The program-wide key-down monitor of one recording: an application event filter that hands every
// key press to the recorder and keeps it from the windows. A key press reaches the window before
// the focused widget, so it is taken at the first object that sees it. Shortcut overrides are
// claimed as well, so no menu or application shortcut fires on the recorded keys.
class ShortcutRecorderButton::KeyDownMonitor final : public QObject {
public:
    KeyDownMonitor(std::function<void(const QKeyEvent&)> handler, QObject* owner)
        : QObject(owner), handler_(std::move(handler))
    {
        QCoreApplication::instance()->installEventFilter(this);
        ++monitorCount;
    }
    ~KeyDownMonitor() override { uninstall(); }

    // Safe inside the filter call itself; the object may be freed later.
    void uninstall()
    {
        if (!installed_)
            return;
        installed_ = false;
        --monitorCount;
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            event->accept();
            return true;
        case QEvent::KeyPress: {
            // The handler may end the recording and so destroy this monitor: call a copy.
            const auto handler = handler_;
            handler(*static_cast<QKeyEvent*>(event));
            return true;
        }
        default:
            return false;
        }
    }

private:
    std::function<void(const QKeyEvent&)> handler_;
    bool installed_ = true;
};

ShortcutRecorderButton::ShortcutRecorderButton(QWidget* parent)
    : ZeriGlassButton(idleTitle(), { }, false, parent)
{
    setControlSize(ZeriControlSize::small);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (isRecording_)
            stopRecording();
        else
            startRecording();
    });
}

ShortcutRecorderButton::~ShortcutRecorderButton() = default;

QString ShortcutRecorderButton::idleTitle()
{
    return QStringLiteral("Record");
}

QString ShortcutRecorderButton::recordingTitle()
{
    return QStringLiteral("Press keys");
}

QString ShortcutRecorderButton::idleName(const QString& subject)
{
    return subject.isEmpty() ? idleTitle() : idleTitle() + QLatin1Char(' ') + subject;
}

QString ShortcutRecorderButton::recordingName(const QString& subject)
{
    return subject.isEmpty() ? recordingTitle() : recordingTitle() + QStringLiteral(" for ") + subject;
}

void ShortcutRecorderButton::setSubject(const QString& subject)
{
    subject_ = subject;
    nameForState();
}

void ShortcutRecorderButton::setCurrentShortcut(const QString& shortcut)
{
    ZeriAccessible::setDescription(this, shortcut);
}

void ShortcutRecorderButton::nameForState()
{
    if (subject_.isEmpty())
        return;
    ZeriAccessible::setName(this, isRecording_ ? recordingName(subject_) : idleName(subject_));
}

int ShortcutRecorderButton::installedMonitorCount()
{
    return monitorCount;
}

void ShortcutRecorderButton::startRecording()
{
    stopRecording();
    isRecording_ = true;
    setText(recordingTitle());
    nameForState();
    updateGeometry();
    if (QCoreApplication::instance())
        monitor_ = std::make_unique<KeyDownMonitor>([this](const QKeyEvent& event) { keyPressed(event); }, this);
}

void ShortcutRecorderButton::stopRecording()
{
    if (monitor_) {
        // This may run inside the monitor's own filter call: remove it now, free it afterwards (at
        // the latest with this button, its owner).
        monitor_->uninstall();
        monitor_.release()->deleteLater();
    }
    isRecording_ = false;
    setText(idleTitle());
    nameForState();
    updateGeometry();
}

void ShortcutRecorderButton::keyPressed(const QKeyEvent& event)
{
    const ShortcutRecorderDecision decision = ShortcutRecorderText::decide(event.key(), event.modifiers());
    switch (decision.outcome) {
    case ShortcutRecorderDecision::Outcome::keepRecording:
        return;
    case ShortcutRecorderDecision::Outcome::refuse:
        emit keyRefused(decision.text);
        return;
    case ShortcutRecorderDecision::Outcome::cancel:
        stopRecording();
        return;
    case ShortcutRecorderDecision::Outcome::record:
        stopRecording();
        emit shortcutRecorded(decision.text);
        return;
    }
}

void ShortcutRecorderButton::hideEvent(QHideEvent* event)
{
    stopRecording();
    ZeriGlassButton::hideEvent(event);
}

} // namespace tavirel
