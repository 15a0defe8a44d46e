#pragma once

#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class QComboBox;

namespace tavirel {

// Draws the rows of a symbol menu's open list: each row's background, its symbol and its title, all
// in colours taken from the menu's own palette, so the symbol is drawn in the ink of the row it sits
// on. The list's window belongs to the style, which gives it colours of its own (the desktop's menu
// colours, whatever the box's palette says); drawing the rows here keeps the two from parting.
class ZeriSymbolListDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    // `symbolAt` names the symbol of a row (empty: text only).
    ZeriSymbolListDelegate(QComboBox* menu, std::function<QString(int)> symbolAt);

    // A row's background and the ink its symbol and title are drawn in.
    struct RowLook {
        QColor background;
        QColor ink;
    };
    static RowLook rowLook(const QPalette& palette, bool highlighted);
    // `preferred` when it stands out against `background` by at least `minimumContrast`, else
    // whichever of black and white stands out more.
    static QColor readableInk(const QColor& preferred, const QColor& background);
    // The contrast ratio of two opaque colours (1 to 21).
    static double contrast(const QColor& a, const QColor& b);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // What a symbol needs to stand out against its row.
    static constexpr double minimumContrast = 3.0;
    static constexpr int horizontalPadding = 10;
    static constexpr int verticalPadding = 5;
    static constexpr int symbolGap = 8;

private:
    int symbolSide() const;

    QPointer<QComboBox> menu_;
    std::function<QString(int)> symbolAt_;
};

} // namespace tavirel
