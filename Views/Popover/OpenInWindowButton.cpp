/*
 * A glass button that measures its three label widths once and, when told the space left, shows
 * the longest label that fits and fixes its width to that label.
 */
#include "Views/Popover/OpenInWindowButton.h"

namespace tavirel {

OpenInWindowButton::OpenInWindowButton(QWidget* parent)
    : ZeriGlassButton(QString(), QStringLiteral("macwindow"), false, parent)
{
    setControlSize(ZeriControlSize::small);
    setAccessibleName(text(Label::full));
    // Each label is measured by setting it and reading the size hint; the order follows the enum,
    // so indices 0, 1 and 2 are full, short and symbol only.
    for (const Label label : { Label::full, Label::shortText, Label::symbolOnly }) {
        setText(text(label));
        widths_[size_t(label)] = ZeriGlassButton::sizeHint().width();
    }
    fitWidth(widths_[0]);
}

OpenInWindowButton::Label OpenInWindowButton::chooseLabel(int available, const std::array<int, 3>& widths)
{
    // Example: widths 140, 70 and 30 with 100 available give the short label; with 20 available,
    // the symbol alone is chosen.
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

void OpenInWindowButton::fitWidth(int available)
{
    showLabel(chooseLabel(available, widths_));
    setFixedWidth(widths_[size_t(label_)]);
}

void OpenInWindowButton::showLabel(Label label)
{
    label_ = label;
    setText(text(label));
}

} // namespace tavirel
