#pragma once

#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <functional>

class QPainter;

namespace tavirel {

// Content that the panel paints itself, so that it can be scaled and faded as a whole and may draw
// past its own frame (a drop shadow in the panel's transparent margin).
class OverlayPanelContent {
public:
    virtual ~OverlayPanelContent() = default;
    // Paints in the content's own coordinates (its frame's top left at 0, 0).
    virtual void paintInPanel(QPainter& painter) = 0;
};

// A floating, frameless panel over everything else: it never takes focus, never activates the
// program when shown, lets every click through to what lies beneath and has a translucent
// background. On X11 it bypasses the window manager, so it shows on every workspace and over
// full-screen windows at exactly the place it is put.
//
// Without a compositor a translucent window shows its transparent pixels black; the panel then
// clips itself to the shape given by setOpaqueShape() and draws its content without scale or fade.
class OverlayPanel : public QWidget {
    Q_OBJECT

public:
    // `compositing` answers whether a compositor blends windows now; asked whenever the panel is
    // shown or repainted. Without one given, the panel assumes a compositor.
    explicit OverlayPanel(const QSize& size, std::function<bool()> compositing = { });

    // The hosted content: a widget shown as the panel's child at `frame`. When it implements
    // OverlayPanelContent the panel paints it (with the presentation below) and the widget paints
    // nothing itself; any other widget paints itself as usual. The panel takes ownership.
    void setContent(QWidget* content, const QRect& frame);
    QWidget* content() const { return content_; }
    // Drops the content (deleting it).
    void clearContent();

    // Scale about the content frame's centre and opacity, both applied to painted content.
    void setPresentation(double scale, double opacity);
    double presentationScale() const { return scale_; }
    double presentationOpacity() const { return opacity_; }

    // The region the panel draws on, its faint shadow aside: all it keeps when no compositor runs, and
    // what it counts as drawn over the windows beneath it (X11Stacking::declareDrawnShape); empty keeps
    // and counts the whole panel.
    void setOpaqueShape(const QRegion& shape);

    // Shows the panel at `topLeft` (desktop coordinates) above other windows without activating
    // anything, or moves it when it shows already.
    void present(const QPoint& topLeft);
    // Takes the panel off the screen; it can be presented again.
    void dismiss() { hide(); }
    bool isPresented() const { return isVisible(); }

    // Whether a compositor runs, as last asked.
    bool isComposited() const;

    // Panels painted since creation (diagnostics, tests and the benchmark).
    int paintCount() const { return paintCount_; }

    // Makes a widget draw nothing on its own while a panel paints it (see OverlayPanelContent).
    static bool isPaintedByPanel(const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyShape();

    std::function<bool()> compositing_;
    QPointer<QWidget> content_;
    QRect contentFrame_;
    QRegion opaqueShape_;
    double scale_ = 1;
    double opacity_ = 1;
    int paintCount_ = 0;
};

} // namespace tavirel
