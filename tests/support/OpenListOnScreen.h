#pragma once

// What an open drop-down list really shows on the X display: where each of its rows lies on the
// screen (also for a list embedded in a graphics scene, scaled with it), the grabbed screen, and what
// the pixels of a row say about its symbol and its text.

#include "support/PollUntil.h"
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

// A desktop's palette, which the style gives the lists it draws.
struct DesktopLook {
    const char* name;
    QPalette palette;
};

inline void PrintTo(const DesktopLook& look, std::ostream* out)
{
    *out << look.name;
}

inline auto lightAndDarkDesktops()
{
    return ::testing::Values(DesktopLook { "light", QPalette(QColor(236, 236, 236)) }, DesktopLook { "dark", darkPalette() });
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

inline QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The screen once the rows of the open list have stopped changing (the X server and the compositor
// have caught up), at most five seconds on.
inline QImage grabSettledList(const QComboBox& combo)
{
    QRect rows;
    for (int row = 0; row < combo.count(); ++row)
        rows |= shownListRow(combo, row);
    QImage previous;
    QImage screen;
    pollUntil([&] {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        screen = grabScreen();
        const QImage now = screen.copy(rows);
        const bool settled = !previous.isNull() && now == previous;
        previous = now;
        return settled;
    });
    return screen;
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
