#pragma once

// A control as a failure message names it: its object name, else its accessible name, else its class
// and the text it shows; "nothing" for no control.

#include <QAbstractButton>
#include <QLineEdit>
#include <QList>
#include <QWidget>

#include <string>
#include <vector>

namespace tavirel::test {

inline std::string controlName(const QWidget* control)
{
    if (!control)
        return "nothing";
    if (!control->objectName().isEmpty())
        return control->objectName().toStdString();
    if (!control->accessibleName().isEmpty())
        return control->accessibleName().toStdString();
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        text = button->text();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        text = edit->text();
    const std::string kind = control->metaObject()->className();
    return text.isEmpty() ? kind : kind + " \"" + text.toStdString() + "\"";
}

inline std::vector<std::string> controlNames(const QList<QWidget*>& controls)
{
    std::vector<std::string> names;
    for (const QWidget* control : controls)
        names.push_back(controlName(control));
    return names;
}

} // namespace tavirel::test
