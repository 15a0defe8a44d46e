#pragma once

#include <QComboBox>
#include <QPointer>
#include <QStringList>

class QGraphicsObject;
class QLabel;

namespace tavirel {

// A pop-up menu whose items may show a symbol beside their title. The closed box tints the symbols in
// its text colour. The open list draws its rows itself (ZeriSymbolListDelegate) from the menu's own
// palette, each symbol in the ink of its row; it is wide enough for every item whole, and when the
// menu is embedded in a graphics scene it is drawn above everything else there (an edge fade or a
// glow over the page must not dim it).
class ZeriSymbolMenu : public QComboBox {
    Q_OBJECT

public:
    explicit ZeriSymbolMenu(QWidget* parent = nullptr);
    ~ZeriSymbolMenu() override;

    // Says what the menu chooses the way a Linux client reads it of a combo box: the toolkit names a
    // combo box by its current item, its value, and a client finds the choice's label through the
    // labelled-by relation to a label beside it. `shown` is that label where one is on screen, a
    // sibling of the menu; otherwise the menu keeps a label of its own beside it, out of sight.
    void setLabel(const QString& text, QLabel* shown = nullptr);
    QString label() const { return label_; }

    // An item with `symbol` (empty: text only) and `data` as its item data.
    void addSymbolItem(const QString& text, const QString& symbol, const QVariant& data = { });
    QString symbolAt(int index) const { return symbols_.value(index); }

    // The width the open list's rows need to show each item whole.
    int listRowsWidth() const;

    void showPopup() override;
    void hidePopup() override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tintForBox();
    void keepSceneFocus();
    void widenList();
    void liftList();
    void lowerList();
    void placeOwnLabel();

    QStringList symbols_;
    QString label_;
    // The label out of sight, kept beside the menu (the relation is found among its siblings).
    QPointer<QLabel> ownLabel_;
    bool labelShown_ = false;
    // The ring was around the box when its list opened.
    bool ringedWhenOpened_ = false;
    // While the list is lifted to the top of its scene: its proxy, and the item it was embedded under.
    QPointer<QGraphicsObject> liftedList_;
    QPointer<QGraphicsObject> listHome_;
};

namespace ZeriDropDown {

// The window a widget shows in: its own window, or, for a widget embedded in a graphics view, the
// window of that view.
const QWidget* hostWindow(const QWidget* widget);
// Closes every drop-down list open in `window` (a combo box's list, also one of a combo box embedded
// in a graphics view shown there). True when one was open: Escape then closes only the list.
bool closeOpen(const QWidget* window);

} // namespace ZeriDropDown

} // namespace tavirel
