#include "Views/Kit/ZeriKeyboardRule.h"

#include "Views/Kit/ZeriReadingOrder.h"
#include "Platform/X11/X11Stacking.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextEdit>
#include <QWindow>

#include <utility>

namespace tavirel {

namespace {

ZeriKeyboardRule* ruleInstance = nullptr;
constexpr const char* defaultButtonProperty = "zeriDefaultButton";

bool isReturnKey(const QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    return enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isSpaceKey(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Space && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The widget in a graphics view's scene that holds the scene's focus (a page of the tour): the key the
// view takes goes on there.
QWidget* embeddedFocus(QWidget* widget)
{
    for (int depth = 0; depth < 4; ++depth) {
        auto* view = qobject_cast<QGraphicsView*>(widget);
        if (!view || !view->scene())
            break;
        auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(view->scene()->focusItem());
        if (!proxy || !proxy->widget())
            break;
        QWidget* inner = proxy->widget()->focusWidget();
        widget = inner ? inner : proxy->widget();
    }
    return widget;
}

// The view that shows `window` where the window is embedded in a graphics scene; null otherwise.
QWidget* hostView(const QWidget* window)
{
    const QGraphicsProxyWidget* proxy = window->graphicsProxyWidget();
    if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty())
        return nullptr;
    return proxy->scene()->views().constFirst();
}

// The window on the screen that shows `widget`: its own, or that of the graphics view showing its page.
const QWidget* screenWindowOf(const QWidget* widget)
{
    const QWidget* window = widget->window();
    while (const QWidget* host = hostView(window))
        window = host->window();
    return window;
}

qint64 areaOf(const QRegion& region)
{
    qint64 area = 0;
    for (const QRect& rect : region)
        area += qint64(rect.width()) * rect.height();
    return area;
}

// Whether the person sees the control itself, not just a sliver of it or of its ring: at least half
// of it lies on a screen, inside every view that encloses it, under no widget of its window and under
// no other window, whichever program's (ours count: a help panel, a list, the popup). The stacking is
// the X server's, asked afresh, since another program's window may have come over it at any time.
bool isSeenOnScreen(const QWidget* widget)
{
    const QWidget* window = screenWindowOf(widget);
    if (!widget->isVisible() || !window->isVisible() || !window->windowHandle()
        || (window->windowState() & Qt::WindowMinimized))
        return false;
    // To the screen through the graphics views that show it (the tour's scaled scene among them).
    const auto toScreen = [widget](const QRect& rect) {
        return QRect(widget->mapToGlobal(rect.topLeft()), widget->mapToGlobal(rect.bottomRight() + QPoint(1, 1)) - QPoint(1, 1))
            .normalized();
    };
    QRegion seen;
    for (const QRect& rect : ZeriFocusRing::visiblePart(widget))
        seen += toScreen(rect);
    for (const QWidget* page = widget->window(); const QWidget* host = hostView(page); page = host->window()) {
        const QWidget* port = static_cast<const QGraphicsView*>(host)->viewport();
        seen &= QRect(port->mapToGlobal(QPoint(0, 0)), port->size());
    }
    QRegion screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens += screen->geometry();
    seen &= screens;
    seen -= X11Stacking::coveredAbove(window->windowHandle());
    return areaOf(seen) * 2 >= areaOf(toScreen(widget->rect())) && !seen.isEmpty();
}

bool isAvailableDefault(const QAbstractButton* button)
{
    return button && ZeriKeyboardRule::isDefaultButton(button) && button->isVisible() && button->isEnabled();
}

// The default button of the window `root`, also in the windows that its graphics views show; not in
// a window of its own that it holds (a help panel opened from it).
QAbstractButton* defaultButtonUnder(QWidget* root)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->window() == root && isAvailableDefault(button))
            return button;
    QList<QGraphicsView*> views = root->findChildren<QGraphicsView*>();
    if (auto* self = qobject_cast<QGraphicsView*>(root))
        views.prepend(self);
    for (QGraphicsView* view : views) {
        if (!view->scene())
            continue;
        for (QGraphicsItem* item : view->scene()->items()) {
            auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(item);
            if (!proxy || !proxy->widget() || !proxy->isVisible())
                continue;
            for (QAbstractButton* button : proxy->widget()->findChildren<QAbstractButton*>())
                if (button->window() == proxy->widget()->window() && isAvailableDefault(button))
                    return button;
        }
    }
    return nullptr;
}

// A control that uses Return for itself: a text field, a list of items, a drop-down list that is open.
bool keepsReturn(const QWidget* widget)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable() || combo->view()->isVisible();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QAbstractItemView*>(widget);
}

// Whether Return presses or opens `widget`: an enabled button or switch, or a pop-up list.
bool isReturnControl(const QWidget* widget)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    if (qobject_cast<const QAbstractButton*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && !combo->isEditable();
}

} // namespace

ZeriKeyboardRule::ZeriKeyboardRule() : QObject(qApp) { }

ZeriKeyboardRule::~ZeriKeyboardRule() = default;

void ZeriKeyboardRule::install()
{
    if (ruleInstance || !qApp)
        return;
    ruleInstance = new ZeriKeyboardRule;
    qApp->installEventFilter(ruleInstance);
    QObject::connect(ruleInstance, &QObject::destroyed, [] { ruleInstance = nullptr; });
}

void ZeriKeyboardRule::uninstall()
{
    delete ruleInstance;
}

QWidget* ZeriKeyboardRule::keyboardFocusWidget()
{
    return ruleInstance ? ruleInstance->ring_.focused() : nullptr;
}

QWidget* ZeriKeyboardRule::shownRing()
{
    return ruleInstance ? ruleInstance->ring_.shown() : nullptr;
}

QWidget* ZeriKeyboardRule::ringedWidget()
{
    return shownRing() ? ruleInstance->ring_.focused() : nullptr;
}

void ZeriKeyboardRule::ringFocused(QWidget* widget)
{
    if (widget && widget->hasFocus() && ZeriReadingOrder::takesKeyboardFocus(widget))
        ring_.follow(widget);
}

void ZeriKeyboardRule::focus(QWidget* widget, Qt::FocusReason reason)
{
    if (!widget)
        return;
    for (QWidget* p = widget->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
            scroll->ensureWidgetVisible(widget);
            break;
        }
    }
    widget->setFocus(reason);
    // A widget that held the focus already (or held its page's while the page was not the scene's
    // focus) takes it without a focus event: the key still shows where the focus is.
    if (ruleInstance && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
        ruleInstance->ringFocused(widget);
}

bool ZeriKeyboardRule::focusFirst(QWidget* root, Qt::FocusReason reason)
{
    QWidget* target = ZeriReadingOrder::firstStop(root);
    if (!target)
        return false;
    focus(target, reason);
    return true;
}

bool ZeriKeyboardRule::placeFocus(QWidget* root)
{
    QWidget* target = root ? ZeriReadingOrder::firstStop(root) : nullptr;
    if (!target)
        return false;
    if (ruleInstance) {
        ruleInstance->ring_.drop();
        ruleInstance->placed_ = target;
    }
    focus(target, Qt::OtherFocusReason);
    return true;
}

QWidget* ZeriKeyboardRule::placedFocus()
{
    return ruleInstance ? ruleInstance->placed_.data() : nullptr;
}

bool ZeriKeyboardRule::focusNext(QWidget* root, bool next, Qt::FocusReason reason)
{
    QWidget* target = ZeriReadingOrder::nextStop(root, next);
    if (!target)
        return false;
    focus(target, reason);
    return true;
}

bool ZeriKeyboardRule::moveFocus(QWidget* root, bool next)
{
    const Qt::FocusReason keyboard = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    QWidget* current = root->window()->focusWidget();
    const bool displaced = current && (!current->isVisible() || !current->isEnabled());
    if (!displaced)
        return focusNext(root, next, keyboard);
    const Qt::FocusReason reason = current == keyboardFocusWidget() ? keyboard : Qt::OtherFocusReason;
    // Out of a page that went away: into the shown one from its start.
    if (current != root && !root->isAncestorOf(current))
        return focusFirst(root, reason);
    return focusNext(root, next, reason);
}

bool ZeriKeyboardRule::lastInputWasKey()
{
    return ruleInstance && ruleInstance->lastInputWasKey_;
}

Qt::FocusReason ZeriKeyboardRule::reasonForLastInput(const QWidget* window)
{
    return lastInputWasKey() && window && window->isActiveWindow() ? Qt::TabFocusReason : Qt::OtherFocusReason;
}

void ZeriKeyboardRule::setDefaultButton(QAbstractButton* button, bool isDefault)
{
    if (button)
        button->setProperty(defaultButtonProperty, isDefault);
}

bool ZeriKeyboardRule::isDefaultButton(const QAbstractButton* button)
{
    if (!button)
        return false;
    if (const auto* push = qobject_cast<const QPushButton*>(button); push && push->isDefault())
        return true;
    return button->property(defaultButtonProperty).toBool();
}

QAbstractButton* ZeriKeyboardRule::defaultButtonFor(QWidget* widget)
{
    for (QWidget* window = widget ? widget->window() : nullptr; window;) {
        if (QAbstractButton* button = defaultButtonUnder(window))
            return button;
        QWidget* host = hostView(window);
        window = host ? host->window() : nullptr;
    }
    return nullptr;
}

bool ZeriKeyboardRule::takeTabOnPlacedFocus(QObject* watched, const QKeyEvent* key)
{
    if (!placed_ || key->key() != Qt::Key_Tab || key->modifiers() != Qt::NoModifier || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QWidget* arrival = widget->window()->focusWidget();
    if ((arrival ? widget != arrival : !widget->isWindow()) || embeddedFocus(widget) != placed_)
        return false;
    QWidget* placed = std::exchange(placed_, nullptr);
    if (!placed->isVisible() || !placed->isEnabled() || !placed->hasFocus())
        return false;
    focus(placed, Qt::TabFocusReason);
    return true;
}

bool ZeriKeyboardRule::takeKey(QObject* watched, const QKeyEvent* key) const
{
    const bool space = isSpaceKey(key);
    if ((!space && !isReturnKey(key)) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // The key is decided once, where it arrives: at the focused widget of its window (or the window
    // holding none), not again on its way up to the parents.
    const QWidget* arrival = widget->window()->focusWidget();
    if (arrival ? widget != arrival : !widget->isWindow())
        return false;
    QWidget* target = embeddedFocus(widget);
    if (keepsReturn(target))
        return false;
    // A focus the program placed, not the person: as where no control has the focus.
    if (target == placed_ && !ring_.shown()) {
        if (!space)
            takeReturnWithoutControl(target, key);
        return true;
    }
    if (!isReturnControl(target))
        return !space && takeReturnWithoutControl(target, key);
    // Space presses the focused control as the toolkit does, ringed or not, while the person sees it;
    // out of sight it does what it does where no control has the focus: nothing.
    if (space)
        return !isSeenOnScreen(target);
    // Return presses only the control whose ring the person sees: not one scrolled out of sight since
    // the key put the focus there, past the screen's edge, nor one covered.
    if (target == ring_.focused() && ring_.shown() && isSeenOnScreen(target)) {
        if (auto* button = qobject_cast<QAbstractButton*>(target)) {
            // A held key presses once.
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
        // The key that chose in the box's list, passed on to the box once the list has closed, does
        // not open it again.
        if (auto* combo = qobject_cast<QComboBox*>(target); combo && !key->isAutoRepeat() && !listClosedByThisKey_)
            combo->showPopup();
        return true;
    }
    // A control the person cannot see focused: Return goes where no control has the focus.
    takeReturnWithoutControl(target, key);
    return true;
}

bool ZeriKeyboardRule::takeReturnWithoutControl(QWidget* target, const QKeyEvent* key)
{
    if (QAbstractButton* button = defaultButtonFor(target)) {
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
    return false;
}

bool ZeriKeyboardRule::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        lastInputWasKey_ = true;
        if (takeTabOnPlacedFocus(watched, static_cast<QKeyEvent*>(event)) || takeKey(watched, static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyRelease:
        listClosedByThisKey_ = false;
        break;
    // A key that a shortcut takes (Escape closing a help panel) reaches no widget as a key press.
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        lastInputWasKey_ = true;
        break;
    // Any click or tap ends the ring, wherever it lands.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        lastInputWasKey_ = false;
        ring_.drop();
        placed_ = nullptr;
        break;
    // A scroll view of widgets shows no focus of its own (its controls do): it is no Tab stop. A
    // graphics view stays one, as the scene it shows takes the keys.
    case QEvent::Polish:
        if (auto* scroll = qobject_cast<QScrollArea*>(watched); scroll && ZeriReadingOrder::takesKeyboardFocus(scroll))
            scroll->setFocusPolicy(Qt::FocusPolicy(scroll->focusPolicy() & ~Qt::TabFocus));
        break;
    case QEvent::FocusIn: {
        auto* widget = qobject_cast<QWidget*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool fromKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason;
        if (widget && widget == placed_) {
            // Placed, not moved to: no ring, whatever input came last (the window that shows it may be
            // made active only now).
        } else if (widget && fromKeyboard && ZeriReadingOrder::takesKeyboardFocus(widget)) {
            placed_ = nullptr;
            ring_.follow(widget);
        }
        // Back from its own drop-down list, or in a window that a key made active again (a help
        // panel closed): the control keeps showing that it has the focus.
        else if (widget && lastInputWasKey_ && !widget->isWindow() && ZeriReadingOrder::takesKeyboardFocus(widget)
                 && !ZeriReadingOrder::isPlainScrollView(widget)
                 && ((reason == Qt::PopupFocusReason && widget == ring_.focused())
                     || reason == Qt::ActiveWindowFocusReason))
            ring_.follow(widget);
        else if (widget && reason != Qt::PopupFocusReason)
            ring_.drop();
        break;
    }
    case QEvent::FocusOut:
        // A placed focus moved on is the person's from then on (a window losing the activation keeps it).
        if (watched == placed_ && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason
            && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
            placed_ = nullptr;
        // A control's own drop-down list takes the focus only while it is open, and a window keeps its
        // focused control while another one is active (a help panel opened from it): the ring waits.
        if (watched == ring_.focused()
            && (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason
                || static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)) {
            ring_.hide();
        } else if (watched == ring_.focused()) {
            ring_.drop();
        }
        break;
    // A widget gone from the window (one that covered the control among them) has left it once the
    // removal is over.
    case QEvent::ChildRemoved:
        if (watched->isWidgetType() && ring_.isAffectedBy(static_cast<QWidget*>(watched)))
            QMetaObject::invokeMethod(this, [this] { ring_.place(); }, Qt::QueuedConnection);
        break;
    case QEvent::HideToParent:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && !widget->isWindow())
            passOnHiddenFocus(widget);
        break;
    case QEvent::Hide:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow() && lastInputWasKey_
            && qobject_cast<QComboBox*>(widget->parentWidget()))
            listClosedByThisKey_ = true;
        Q_FALLTHROUGH();
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    // A widget raised over the ring since it was placed: the ring goes back on top.
    case QEvent::ZOrderChange:
        if (watched->isWidgetType() && ring_.isAffectedBy(static_cast<QWidget*>(watched)))
            ring_.place();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ZeriKeyboardRule::passOnHiddenFocus(QWidget* hidden)
{
    // Qt moves the focus on from a hidden widget only in a window of its own; in a page embedded in a
    // graphics view the hidden control would keep it and swallow the keys. The page moves it on in
    // its reading order, ringed when the hidden control was.
    QWidget* window = hidden->window();
    QWidget* focused = window->focusWidget();
    if (!window->graphicsProxyWidget() || !focused || !(focused == hidden || hidden->isAncestorOf(focused)))
        return;
    const Qt::FocusReason reason = focused == keyboardFocusWidget() ? Qt::TabFocusReason : Qt::OtherFocusReason;
    QPointer<QWidget> page = window;
    QMetaObject::invokeMethod(window, [page, reason] {
        if (QWidget* still = page ? page->focusWidget() : nullptr; still && !still->isVisible())
            focusNext(page, true, reason);
    }, Qt::QueuedConnection);
}

} // namespace tavirel
