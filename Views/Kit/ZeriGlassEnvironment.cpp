/*
 * Keeps the glass flag as a dynamic property that is inherited down a widget tree, and decides
 * whether native glass is drawn. setEnabled writes the property on a root, then sends the
 * registered event to the root and each descendant and repaints them so they restyle.
 * followPreference applies a preference now and again on each change. usesNativeGlass combines the
 * flag with the compositor state and the snapshot test.
 */
#include "Views/Kit/ZeriGlassEnvironment.h"

#include "Core/UILabConfiguration.h"
#include "Platform/Appearance/AccessibilityOptions.h"
#include "Services/AppearancePreferences.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace tavirel::ZeriGlass {

bool isEnabled(const QWidget* widget)
{
    // The nearest widget that has the property decides; for example, a parent set to false and a
    // child without the property gives false.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(flagProperty);
        if (v.isValid())
            return v.toBool();
    }
    return true;
}

QEvent::Type flagChangeEventType()
{
    // The type is registered once, on the first call, and the same value is returned after that,
    // so senders and receivers compare equal.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void setEnabled(QWidget* root, bool enabled)
{
    if (!root)
        return;
    root->setProperty(flagProperty, enabled);
    QList<QWidget*> widgets { root };
    // findChildren searches recursively, so every descendant is notified, including those that set
    // their own flag and so keep it.
    widgets += root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        QEvent event(flagChangeEventType());
        QCoreApplication::sendEvent(w, &event);
        w->update();
    }
}

void followPreference(QWidget* root, AppearancePreferences& preferences)
{
    if (!root)
        return;
    setEnabled(root, preferences.liquidGlassEnabled());
    QPointer<QWidget> weak(root);
    // The connection uses root as its context, so it is dropped when root is destroyed; weak
    // guards the call as well.
    QObject::connect(&preferences, &AppearancePreferences::liquidGlassEnabledChanged, root, [weak](bool enabled) {
        if (weak)
            setEnabled(weak, enabled);
    });
}

void followPreference(QWidget* root)
{
    followPreference(root, AppearancePreferences::shared());
}

bool nativeGlassRule(bool enabled, bool compositorRunning, bool snapshot)
{
    if (!enabled)
        return false;
    if (!compositorRunning)
        return false;
    return !snapshot;
}

bool isSnapshot()
{
    return UILabConfiguration::isSnapshot();
}

bool usesNativeGlass(const QWidget* widget)
{
    // Same order as nativeGlassRule, reading each input only when the earlier ones passed.
    if (!isEnabled(widget))
        return false;
    if (!AccessibilityOptions::shared().compositorRunning())
        return false;
    return !isSnapshot();
}

} // namespace tavirel::ZeriGlass
