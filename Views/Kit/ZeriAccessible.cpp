/*
 * Sets a non-null widget's accessible name or description only when it differs from the current
 * value, so repeats raise no change.
 */
#include "Views/Kit/ZeriAccessible.h"

#include <QWidget>

namespace tavirel::ZeriAccessible {

void setName(QWidget* widget, const QString& name)
{
    if (widget && widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

void setDescription(QWidget* widget, const QString& description)
{
    if (widget && widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

} // namespace tavirel::ZeriAccessible
