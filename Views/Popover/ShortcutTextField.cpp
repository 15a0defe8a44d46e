#include "Views/Popover/ShortcutTextField.h"

#include "Core/KeyboardShortcutInput.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Kit/ZeriTextStyle.h"

namespace tavirel {

ShortcutTextField::ShortcutTextField(const QString& placeholder, QWidget* parent)
    : QLineEdit(parent)
    , reason_(new ZeriText(QString(), zeriFont(ZeriTextStyle::caption), ZeriColor::red()))
{
    setPlaceholderText(placeholder);
    reason_->setWrapping(true);
    reason_->hide();
    connect(this, &QLineEdit::textEdited, this, &ShortcutTextField::edited);
}

QString ShortcutTextField::refusal() const
{
    return reason_->text();
}

void ShortcutTextField::edited(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const KeyboardShortcutInput input = KeyboardShortcutInput::check(std::string_view(utf8.constData(), size_t(utf8.size())));
    setRefusal(QString::fromStdString(input.refusal));
    if (input.accepted())
        emit shortcutEdited(text);
}

void ShortcutTextField::setRefusal(const QString& reason)
{
    reason_->setText(reason);
    reason_->setVisible(!reason.isEmpty());
}

void ShortcutTextField::showStored(const QString& stored)
{
    if (storedShown_ && stored == shownStored_ && !refusal().isEmpty())
        return;
    shownStored_ = stored;
    storedShown_ = true;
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
