#pragma once

#include "Views/Kit/ZeriGlassButton.h"

#include <memory>

class QKeyEvent;

namespace tavirel {

// A small glass button that records one key combination as shortcut text. A click starts
// recording ("Press keys"); the next key press anywhere in the program's windows is taken: Escape
// cancels, a modifier alone keeps it waiting, a key the shortcut poster could never type is refused
// through keyRefused() (the owner shows why beside the field) and it waits on, any other key writes
// its text through shortcutRecorded() and ends the recording. Every key press
// seen while recording is held back from the windows, so it neither types into the focused field
// nor closes the popover. A second click, or the button leaving the screen, ends the recording
// without writing. Main thread.
class ShortcutRecorderButton final : public ZeriGlassButton {
    Q_OBJECT

public:
    explicit ShortcutRecorderButton(QWidget* parent = nullptr);
    ~ShortcutRecorderButton() override;

    static QString idleTitle();
    static QString recordingTitle();

    // What the button records ("Zeri left"): it is named by it for assistive technology, "Record Zeri
    // left", or "Press keys for Zeri left" while it records, so that the buttons of a page are told
    // apart, and the end of a recording is heard as a change of the focused button's name.
    void setSubject(const QString& subject);
    // The shortcut its field holds now, told as the button's description (heard when a recording
    // changes it, though the focus stays on the button).
    void setCurrentShortcut(const QString& shortcut);
    // The accessible names of either state, for `subject`.
    static QString idleName(const QString& subject);
    static QString recordingName(const QString& subject);

    bool isRecording() const { return isRecording_; }
    // Whether this button's key monitor is installed now.
    bool hasMonitor() const { return monitor_ != nullptr; }
    // Key monitors installed by all recorders together.
    static int installedMonitorCount();

signals:
    // The recorded text, to be written into the bound shortcut.
    void shortcutRecorded(const QString& text);
    // Why the key just pressed cannot be recorded.
    void keyRefused(const QString& reason);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    class KeyDownMonitor;

    void startRecording();
    void stopRecording();
    void keyPressed(const QKeyEvent& event);
    void nameForState();

    QString subject_;
    bool isRecording_ = false;
    std::unique_ptr<KeyDownMonitor> monitor_;
};

} // namespace tavirel
