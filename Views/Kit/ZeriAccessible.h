#pragma once

#include <QString>

class QWidget;

namespace tavirel {

// What assistive technology is told of a widget. Qt tells every set of an accessible name or
// description as a change, and a screen reader may speak each one: these set it only when it differs.
namespace ZeriAccessible {

void setName(QWidget* widget, const QString& name);
void setDescription(QWidget* widget, const QString& description);

} // namespace ZeriAccessible

} // namespace tavirel
