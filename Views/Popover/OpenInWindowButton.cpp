#include "Views/Popover/OpenInWindowButton.h"

#include <QResizeEvent>

namespace tavirel {

OpenInWindowButton::OpenInWindowButton(QWidget* parent)
    : ZeriGlassButton(QString(), QStringLiteral("macwindow"), false, parent)
{
    setControlSize(ZeriControlSize::small);
    setAccessibleName(text(Label::full));
    for (const Label label : { Label::full, Label::shortText, Label::symbolOnly }) {
        setText(text(label));
        widths_[size_t(label)] = ZeriGlassButton::sizeHint().width();
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    showLabel(Label::full);
}

OpenInWindowButton::Label OpenInWindowButton::chooseLabel(int available, const std::array<int, 3>& widths)
{
    if (widths[0] <= available)
        return Label::full;
    if (widths[1] <= available)
        return Label::shortText;
    return Label::symbolOnly;
}

QString OpenInWindowButton::text(Label label)
{
    switch (label) {
    case Label::full:
        return QStringLiteral("Open in Window");
    case Label::shortText:
        return QStringLiteral("Open");
    case Label::symbolOnly:
        break;
    }
    return { };
}

QSize OpenInWindowButton::sizeHint() const
{
    return { widths_[0], ZeriGlassButton::sizeHint().height() };
}

QSize OpenInWindowButton::minimumSizeHint() const
{
    return { widths_[2], ZeriGlassButton::sizeHint().height() };
}

void OpenInWindowButton::resizeEvent(QResizeEvent* event)
{
    ZeriGlassButton::resizeEvent(event);
    showLabel(chooseLabel(event->size().width(), widths_));
}

void OpenInWindowButton::showLabel(Label label)
{
    label_ = label;
    setText(text(label));
}

} // namespace tavirel
