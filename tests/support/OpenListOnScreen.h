#pragma once

// What an open drop-down list really shows on the X display: where each of its rows lies on the
// screen (also for a list embedded in a graphics scene, scaled with it), the grabbed screen, and what
// the pixels of a row say about its symbol and its text.

#include "support/GrabWhenStill.h"
#include "Views/Kit/KitTestSupport.h"
#include "Views/Kit/ZeriSymbolListDelegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <algorithm>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tavirel::test {

// A desktop's palette as its theme gives it to every program: each role of each colour group (the
// shades the style draws frames with, the disabled and inactive colours), in place before any window
// is made. The style gives it to the lists it draws.
struct DesktopLook {
    const char* name;
    QPalette palette;
};

inline void PrintTo(const DesktopLook& look, std::ostream* out)
{
    *out << look.name;
}

inline QPalette lightDesktopPalette()
{
    QPalette p(QColor(239, 239, 239)); // every role, in every group, worked out from the window grey
    p.setColor(QPalette::Highlight, QColor(48, 140, 198));
    return p;
}

inline QPalette darkDesktopPalette()
{
    QPalette p(QColor(49, 54, 59)); // dark shades, white text on a black base
    const QColor text(239, 240, 241);
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText,
                                      QPalette::ToolTipText })
        p.setColor(role, text);
    p.setColor(QPalette::Base, QColor(35, 38, 41));
    p.setColor(QPalette::AlternateBase, QColor(42, 46, 50));
    p.setColor(QPalette::Highlight, QColor(61, 174, 233));
    p.setColor(QPalette::ToolTipBase, QColor(49, 54, 59));
    p.setColor(QPalette::PlaceholderText, QColor(161, 169, 177));
    p.setColor(QPalette::Link, QColor(41, 128, 185));
    const QColor dimmed(110, 113, 116);
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, dimmed);
    return p;
}

inline auto lightAndDarkDesktops()
{
    return ::testing::Values(DesktopLook { "light", lightDesktopPalette() }, DesktopLook { "dark", darkDesktopPalette() });
}

inline std::string desktopName(const ::testing::TestParamInfo<DesktopLook>& info)
{
    return info.param.name;
}

// `rect` of the open list's window `frame`, in screen pixels.
inline QRect shownInListWindow(const QWidget& frame, const QRectF& rect)
{
    if (QGraphicsProxyWidget* proxy = frame.graphicsProxyWidget(); proxy && proxy->scene()
        && !proxy->scene()->views().isEmpty()) {
        QGraphicsView* view = proxy->scene()->views().constFirst();
        const QRect inView = view->mapFromScene(proxy->mapToScene(rect)).boundingRect();
        return QRect(view->viewport()->mapToGlobal(inView.topLeft()), inView.size());
    }
    return QRect(frame.mapToGlobal(rect.topLeft().toPoint()), rect.size().toSize());
}

// The row `row` of `combo`'s open list, in screen pixels, as far as the list's window shows it.
inline QRect shownListRow(const QComboBox& combo, int row)
{
    QAbstractItemView* list = combo.view();
    QWidget* frame = list->parentWidget();
    const QModelIndex index = list->model()->index(row, combo.modelColumn(), combo.rootModelIndex());
    const QRect inViewport = list->visualRect(index) & list->viewport()->rect();
    const QRectF inFrame(list->viewport()->mapTo(frame, inViewport.topLeft()), inViewport.size());
    return shownInListWindow(*frame, inFrame & QRectF(frame->rect()));
}

// The screen once the rows of the open list have stopped changing.
inline QImage grabSettledList(const QComboBox& combo)
{
    QRect rows;
    for (int row = 0; row < combo.count(); ++row)
        rows |= shownListRow(combo, row);
    return grabWhenStill([] { return grabScreen(); }, rows);
}

// A row's own colour: a few pixels in from its trailing end, clear of its text.
inline QColor rowBackground(const QImage& screen, const QRect& row)
{
    return screen.pixelColor(row.right() - 3, row.center().y());
}

// How much the most contrasting pixel of the row's symbol stands out against the row.
inline double symbolContrast(const QImage& screen, const QRect& row)
{
    const QColor background = rowBackground(screen, row);
    const int symbolEnd = row.left() + ZeriSymbolListDelegate::horizontalPadding + 24;
    double best = 1.0;
    for (int y = row.top() + 2; y < row.bottom() - 1; ++y)
        for (int x = row.left() + 1; x < symbolEnd; ++x)
            best = std::max(best, ZeriSymbolListDelegate::contrast(screen.pixelColor(x, y), background));
    return best;
}

// The width of what is drawn in the row after its symbol (its text), from the first to the last pixel
// that stands apart from the row's own colour.
inline int textInkWidth(const QImage& screen, const QRect& row)
{
    const QColor background = rowBackground(screen, row);
    const int from = row.left() + ZeriSymbolListDelegate::horizontalPadding + 24;
    int first = -1, last = -1;
    for (int x = from; x < row.right() - 1; ++x) {
        for (int y = row.top() + 1; y < row.bottom(); ++y) {
            if (ZeriSymbolListDelegate::contrast(screen.pixelColor(x, y), background) > 1.6) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace tavirel::test
