/*
 * Replaces the toolkit's default accessibility for the tour through a single factory. The factory
 * covers the application object, the tour view, its header and its pages. Each widget shown in the
 * scene names, as its parent, the view that hosts its proxy, and its rectangle is mapped through
 * the scene's transform onto the screen. The program interface leaves out windows whose root
 * widget lives in a graphics proxy. The view lists only the visible header and current page. The
 * header adds two registered text interfaces for its painted name and counter, and these live as
 * long as the header's interface. install runs once; counterChanged and focusShown raise events
 * only while accessibility is active.
 */
#include "Views/Onboarding/OnboardingAccessible.h"

#include "Views/Onboarding/OnboardingCloseButton.h"
#include "Views/Onboarding/OnboardingHeader.h"
#include "Views/Onboarding/OnboardingPage.h"
#include "Views/Onboarding/OnboardingView.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QPointer>
#include <QWindow>

#include <array>
#include <functional>

namespace tavirel {

namespace {

// The tour view showing `widget` in its scene; null for a widget shown on its own.
OnboardingView* hostOf(const QWidget* widget)
{
    // A null widget, a widget without a proxy, or a proxy without a scene all give null, and
    // callers then fall back to the toolkit's behaviour.
    const QGraphicsProxyWidget* proxy = widget ? widget->graphicsProxyWidget() : nullptr;
    if (!proxy || !proxy->scene())
        return nullptr;
    // The first view of the scene that is a tour view wins; views of any other type are passed
    // over.
    for (QGraphicsView* view : proxy->scene()->views())
        if (auto* tour = qobject_cast<OnboardingView*>(view))
            return tour;
    return nullptr;
}

// `rect`, in the coordinates of `widget` shown in `view`'s scaled scene, on the screen.
QRect onScreen(const OnboardingView* view, const QWidget* widget, const QRectF& rect)
{
    // Callers reach this function only after hostOf found a view, so the widget has a proxy, which
    // is dereferenced below.
    const QGraphicsProxyWidget* proxy = widget->graphicsProxyWidget();
    QRectF inProxy = rect;
    // Walks up from the widget to the proxied top widget, adding each position, so that rect is
    // expressed in the proxied widget's coordinates; for the proxied widget itself nothing is
    // added.
    for (const QWidget* w = widget; w && w != proxy->widget(); w = w->parentWidget())
        inProxy.translate(w->pos());
    // The scene transform carries the view's scaling, and the bounding rectangle covers any
    // rounding of the mapped polygon; the result is in viewport coordinates and is then moved to
    // global ones.
    const QRect inViewport = view->mapFromScene(proxy->sceneTransform().mapRect(inProxy)).boundingRect();
    return QRect(view->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

// The program, listing its windows as the toolkit does, less the widgets shown inside a graphics
// scene: the toolkit shows each of those through a window of its own that never reaches the screen.
class ProgramAccessible final : public QAccessibleApplication {
public:
    // childCount, child and indexOfChild each rebuild the window list, so they agree with one
    // another only while the set of windows stays the same.
    int childCount() const override { return int(windows().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QObject*> list = windows();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() ? int(windows().indexOf(child->object())) : -1;
    }

private:
    static QList<QObject*> windows()
    {
        QList<QObject*> list;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            // Popup and desktop windows are never listed.
            if (window->type() == Qt::Popup || window->type() == Qt::Desktop)
                continue;
            const QAccessibleInterface* root = window->accessibleRoot();
            QObject* object = root ? root->object() : nullptr;
            if (!object)
                continue;
            if (object->isWidgetType() && static_cast<QWidget*>(object)->graphicsProxyWidget())
                continue;
            list.append(object);
        }
        return list;
    }
};

// The tour's view: its children are the header and the page of the step (not the viewport, an
// empty surface); the page leaving during a step change is no longer one.
class ViewAccessible final : public QAccessibleWidget {
public:
    // The view reads as a client area, not as a window.
    explicit ViewAccessible(OnboardingView* view) : QAccessibleWidget(view, QAccessible::Client) { }

    int childCount() const override { return int(children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> list = children();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // A null child or a child without an object gives -1.
        return child && child->object() ? int(children().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

    QAccessibleInterface* focusChild() const override
    {
        // The control inside the scene is reported as focused, not the proxy or the view.
        QWidget* inner = OnboardingAccessible::embeddedFocus(view());
        return inner ? QAccessible::queryAccessibleInterface(inner) : nullptr;
    }

    QAccessible::State state() const override
    {
        // The focus it holds is the control's inside.
        QAccessible::State s = QAccessibleWidget::state();
        // While an inner control holds the focus, the view stops claiming it, so a reader does not
        // announce two focused items.
        if (OnboardingAccessible::embeddedFocus(view()))
            s.focused = false;
        return s;
    }

private:
    OnboardingView* view() const { return static_cast<OnboardingView*>(widget()); }

    QList<QWidget*> children() const
    {
        QList<QWidget*> list;
        if (OnboardingView* tour = view()) {
            // The order is the header first, then the page. Null and hidden widgets are left out,
            // and this is how the page leaving during a step change drops out.
            for (QWidget* shown : { static_cast<QWidget*>(tour->header()), static_cast<QWidget*>(tour->currentPage()) })
                if (shown && shown->isVisible())
                    list.append(shown);
        }
        return list;
    }
};

// A widget that the view shows in its scene: a child of the view, where the view draws it.
class EmbeddedAccessible : public QAccessibleWidget {
public:
    EmbeddedAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) { }

    QAccessibleInterface* parent() const override
    {
        // Outside a tour scene the widget keeps the toolkit's parent.
        if (OnboardingView* view = hostOf(widget()))
            return QAccessible::queryAccessibleInterface(view);
        return QAccessibleWidget::parent();
    }

    QWindow* window() const override
    {
        OnboardingView* view = hostOf(widget());
        return view ? view->window()->windowHandle() : QAccessibleWidget::window();
    }

    QRect rect() const override
    {
        OnboardingView* view = hostOf(widget());
        return view ? onScreen(view, widget(), QRectF(widget()->rect())) : QAccessibleWidget::rect();
    }

    QAccessible::State state() const override
    {
        // Shown inside the tour's window, it is no window of its own that could be the active one.
        QAccessible::State s = QAccessibleWidget::state();
        if (hostOf(widget()))
            s.active = false;
        return s;
    }
};

// A text the header paints: its program name or its counter.
class HeaderTextAccessible final : public QAccessibleInterface {
public:
    HeaderTextAccessible(OnboardingHeader* header, std::function<QString()> text, std::function<QRectF()> rect)
        : header_(header), text_(std::move(text)), rect_(std::move(rect))
    {
    }

    // The QPointer becomes null when the header is destroyed, and from then on the interface reads
    // as invalid.
    bool isValid() const override { return !header_.isNull(); }
    // There is no backing object: the interface is found only through the id it is registered
    // under.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override { return header_ ? QAccessible::queryAccessibleInterface(header_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Only the Name text is given, and it is empty once the header is gone.
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name && header_ ? text_() : QString(); }
    void setText(QAccessible::Text, const QString&) override { }
    QAccessible::Role role() const override { return QAccessible::StaticText; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        // The text reads as invisible when the header is gone or hidden.
        s.invisible = !header_ || !header_->isVisible();
        s.readOnly = true;
        return s;
    }

    QRect rect() const override
    {
        if (!header_)
            return { };
        OnboardingView* view = hostOf(header_);
        // With no hosting view, rect_ is taken as header coordinates and moved to the screen
        // directly.
        return view ? onScreen(view, header_, rect_())
                    : QRect(header_->mapToGlobal(rect_().topLeft().toPoint()), rect_().size().toSize());
    }

private:
    QPointer<OnboardingHeader> header_;
    std::function<QString()> text_;
    std::function<QRectF()> rect_;
};

// The header: its close button, then the program's name and the step counter as text.
class HeaderAccessible final : public EmbeddedAccessible {
public:
    explicit HeaderAccessible(OnboardingHeader* header) : EmbeddedAccessible(header, QAccessible::Grouping)
    {
        const QPointer<OnboardingHeader> weak(header);
        // The lambdas capture a weak pointer, so they give empty values once the header is
        // deleted; the name text is fixed.
        texts_[0] = registered(new HeaderTextAccessible(
            header, [] { return QStringLiteral("Tavirel"); }, [weak] { return weak ? weak->nameRect() : QRectF(); }));
        texts_[1] = registered(new HeaderTextAccessible(
            header, [weak] { return weak ? OnboardingHeader::spokenCounterText(weak->step()) : QString(); },
            [weak] { return weak ? weak->counterRect() : QRectF(); }));
    }

    // The two registered text interfaces are deleted together with the header's interface.
    ~HeaderAccessible() override
    {
        for (QAccessible::Id id : texts_)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The close button plus the two texts make three children.
    int childCount() const override { return 1 + int(texts_.size()); }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(header()->closeButton());
        // Index 1 maps to the name text (texts_[0]) and index 2 to the counter (texts_[1]).
        if (index >= 1 && index <= int(texts_.size()))
            return QAccessible::accessibleInterface(texts_[size_t(index - 1)]);
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Interfaces are compared by pointer, so this relies on each child lookup returning the
        // same interface for the same child.
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }

    // The counter is the second registered text.
    QAccessibleInterface* counter() const { return QAccessible::accessibleInterface(texts_[1]); }

private:
    OnboardingHeader* header() const { return static_cast<OnboardingHeader*>(widget()); }

    static QAccessible::Id registered(QAccessibleInterface* text) { return QAccessible::registerAccessibleInterface(text); }

    std::array<QAccessible::Id, 2> texts_ {};
};

QAccessibleInterface* onboardingFactory(const QString& className, QObject* object)
{
    // Only the application object itself gets the program interface.
    if (className == QLatin1String("QApplication") && object == qApp)
        return new ProgramAccessible;
    // The class name is matched with its namespace, as the meta-object reports it.
    if (className == QLatin1String("tavirel::OnboardingView"))
        return new ViewAccessible(static_cast<OnboardingView*>(object));
    if (className == QLatin1String("tavirel::OnboardingHeader"))
        return new HeaderAccessible(static_cast<OnboardingHeader*>(object));
    if (className == QLatin1String("tavirel::OnboardingPage"))
        return new EmbeddedAccessible(static_cast<QWidget*>(object), QAccessible::Grouping);
    // Returning null leaves every other object to the toolkit's default interfaces.
    return nullptr;
}

} // namespace

void OnboardingAccessible::install()
{
    // The static local runs the lambda only once, however often install is called.
    static const bool installed = [] {
        QAccessible::installFactory(onboardingFactory);
        // The program's reading may be made already (by the first event a screen reader was told): it
        // is made again, now without the windows that only stand in for widgets of a scene.
        if (qApp) {
            QAccessibleInterface* program = QAccessible::queryAccessibleInterface(qApp);
            // An application interface made before the factory existed is dropped, so the next
            // query builds a ProgramAccessible.
            if (program && !dynamic_cast<ProgramAccessible*>(program))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(program));
        }
        return true;
    }();
    (void)installed;
}

void OnboardingAccessible::counterChanged(OnboardingHeader* header)
{
    // When no reader is active, the function returns before it queries or builds any interface.
    if (!QAccessible::isActive())
        return;
    // The cast skips headers whose interface is not the factory's HeaderAccessible.
    if (auto* reading = dynamic_cast<HeaderAccessible*>(QAccessible::queryAccessibleInterface(header))) {
        QAccessibleEvent event(reading->counter(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void OnboardingAccessible::focusShown(OnboardingView* view)
{
    if (!QAccessible::isActive())
        return;
    // No event is sent when nothing inside the scene holds the focus.
    if (QWidget* inner = embeddedFocus(view)) {
        QAccessibleEvent event(inner, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

QWidget* OnboardingAccessible::embeddedFocus(const OnboardingView* view)
{
    if (!view || !view->scene())
        return nullptr;
    // Only a proxy widget can be the focus item here; other item types give null.
    auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(view->scene()->focusItem());
    if (!proxy || !proxy->widget())
        return nullptr;
    QWidget* inner = proxy->widget()->focusWidget();
    // The focus widget of the proxied widget is preferred; without one, the proxied widget itself
    // stands for the focus.
    return inner ? inner : proxy->widget();
}

} // namespace tavirel
