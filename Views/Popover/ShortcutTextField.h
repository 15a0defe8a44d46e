#pragma once

#include <QLineEdit>
#include <QString>

class QHideEvent;

namespace tavirel {

class ZeriText;

// The text field of one custom shortcut. What is typed is only a draft until editing ends (Enter, the
// focus leaves, or the field is hidden because its page changed or the popup closed): then the whole
// text is checked, and only a text naming keys the poster can press is handed on through
// shortcutEdited(). A part-typed text is never taken, however usable it looks ("c" on the way to
// "ctrl+t"). A refused text stays in the field and the stored shortcut stays as it was; the reason
// shows in reasonLabel(), which the owner places beside the field, until the text changes.
class ShortcutTextField final : public QLineEdit {
    Q_OBJECT

public:
    explicit ShortcutTextField(const QString& placeholder, QWidget* parent = nullptr);

    ZeriText* reasonLabel() const { return reason_; }
    // Why the text in the field was not taken; empty while nothing was refused.
    QString refusal() const;

    // Shows the stored shortcut when it changed since it was last shown, or when nothing typed is
    // waiting in the field: a draft or a refused text stays in front of the person until they finish
    // or mend it, or the shortcut is set elsewhere (a recording), however often the owner refreshes.
    void showStored(const QString& stored);
    // Shows the stored shortcut whatever the field holds, and drops the reason.
    void resetTo(const QString& stored);
    // Shows why keys pressed for the recorder were refused, as a typed text's reason shows, until the
    // text changes or the stored shortcut is shown again.
    void showRefusal(const QString& reason) { setRefusal(reason); }

    // Ends the editing now: checks the text typed since the stored shortcut was shown, hands it on
    // when it is usable and shows the reason when it is not. Nothing typed, nothing happens.
    void commit();

signals:
    // An accepted text, exactly as typed.
    void shortcutEdited(const QString& text);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void edited();
    void setRefusal(const QString& reason);

    ZeriText* reason_;
    QString shownStored_;
    bool storedShown_ = false;
    // Typed since the stored shortcut was shown or the text last checked.
    bool draft_ = false;
};

} // namespace tavirel
