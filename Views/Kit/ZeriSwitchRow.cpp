/*
 * Builds a settings row from a plain-text title and a small switch, with a stretch between them
 * that pushes the switch to the trailing edge. The row's state, its setter and its edited() signal
 * all pass straight through to the switch.
 */
#include "Views/Kit/ZeriSwitchRow.h"

#include "Views/Kit/ZeriTextStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tavirel {

ZeriSwitchRow::ZeriSwitchRow(const QString& title, bool isOn, QWidget* parent)
    : QWidget(parent), title_(new QLabel(title, this)), switch_(new ZeriSwitch(ZeriControlSize::small, this))
{
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(zeriFont(ZeriTextStyle::subheadline));
    switch_->setAccessibleName(title);
    switch_->setOn(isOn);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(switch_, 0, Qt::AlignVCenter);

    // Only the switch's user-driven edited() is forwarded, so the caller's setOn() stays silent
    // here too.
    connect(switch_, &ZeriSwitch::edited, this, &ZeriSwitchRow::edited);
}

QString ZeriSwitchRow::title() const
{
    return title_->text();
}

bool ZeriSwitchRow::isOn() const
{
    return switch_->isOn();
}

void ZeriSwitchRow::setOn(bool on)
{
    switch_->setOn(on);
}

} // namespace tavirel
