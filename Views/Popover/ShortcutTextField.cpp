#include "Views/Popover/ShortcutTextField.h"

#include "Core/KeyboardShortcutInput.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QHideEvent>

namespace tavirel {

ShortcutTextField::ShortcutTextField(const QString& placeholder, QWidget* parent)
    : QLineEdit(parent)
    , reason_(new ZeriText(QString(), zeriFont(ZeriTextStyle::caption), ZeriColor::red().asText()))
{
    setPlaceholderText(placeholder);
    reason_->setWrapping(true);
    reason_->hide();
    connect(this, &QLineEdit::textEdited, this, &ShortcutTextField::edited);
    // Enter, and the focus leaving for anywhere else.
    connect(this, &QLineEdit::editingFinished, this, &ShortcutTextField::commit);
}

QString ShortcutTextField::refusal() const
{
    return reason_->text();
}

void ShortcutTextField::edited()
{
    draft_ = true;
    setRefusal(QString());
}

void ShortcutTextField::commit()
{
    if (!draft_)
        return;
    draft_ = false;
    const QString typed = text();
    const QByteArray utf8 = typed.toUtf8();
    const KeyboardShortcutInput input = KeyboardShortcutInput::check(std::string_view(utf8.constData(), size_t(utf8.size())));
    setRefusal(QString::fromStdString(input.refusal));
    if (input.accepted())
        emit shortcutEdited(typed);
}

void ShortcutTextField::hideEvent(QHideEvent* event)
{
    QLineEdit::hideEvent(event);
    if (!draft_)
        return;
    // The page changed or the popup closed with a draft in the field. Checked on the next turn: the
    // field may be hidden because the window around it is being destroyed, and the owners must not
    // hear of a new shortcut half way through that.
    QMetaObject::invokeMethod(this, &ShortcutTextField::commit, Qt::QueuedConnection);
}

void ShortcutTextField::setRefusal(const QString& reason)
{
    reason_->setText(reason);
    reason_->setVisible(!reason.isEmpty());
}

void ShortcutTextField::showStored(const QString& stored)
{
    if (storedShown_ && stored == shownStored_ && (draft_ || !refusal().isEmpty()))
        return;
    shownStored_ = stored;
    storedShown_ = true;
    draft_ = false;
    if (text() != stored)
        setText(stored);
    setRefusal(QString());
}

void ShortcutTextField::resetTo(const QString& stored)
{
    storedShown_ = false;
    showStored(stored);
}

} // namespace tavirel
