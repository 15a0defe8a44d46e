#pragma once

#include <QLineEdit>
#include <QString>

namespace tavirel {

class ZeriText;

// The text field of one custom shortcut. Every edit is checked as it is typed: a text that names keys
// the poster can press is handed on through shortcutEdited() at once; any other text is kept in the
// field but not handed on, and the reason shows in reasonLabel(), which the owner places beside the
// field (hidden while nothing is refused). So the stored shortcut only ever changes to a usable one.
class ShortcutTextField final : public QLineEdit {
    Q_OBJECT

public:
    explicit ShortcutTextField(const QString& placeholder, QWidget* parent = nullptr);

    ZeriText* reasonLabel() const { return reason_; }
    // Why the text in the field was not taken; empty while it was.
    QString refusal() const;

    // Shows the stored shortcut when it changed since it was last shown, or when no refused text is
    // waiting in the field: a refused text stays in front of the person until they mend it or the
    // shortcut is set elsewhere (a recording), however often the owner refreshes.
    void showStored(const QString& stored);
    // Shows the stored shortcut whatever the field holds, and drops the reason.
    void resetTo(const QString& stored);

signals:
    // An accepted text, exactly as typed.
    void shortcutEdited(const QString& text);

private:
    void edited(const QString& text);
    void setRefusal(const QString& reason);

    ZeriText* reason_;
    QString shownStored_;
    bool storedShown_ = false;
};

} // namespace tavirel
