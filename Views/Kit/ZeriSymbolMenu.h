#pragma once

#include <QComboBox>
#include <QStringList>

namespace tavirel {

// A pop-up menu whose items may show a symbol beside their title. The closed box and the open list
// have backgrounds of their own (the list takes the style's menu colours, whatever the box's palette
// says), so each symbol is tinted for where it shows: in the box's text colour while closed, in the
// list's text colour (its highlighted text colour on the highlighted row) while open.
class ZeriSymbolMenu : public QComboBox {
    Q_OBJECT

public:
    explicit ZeriSymbolMenu(QWidget* parent = nullptr);

    // An item with `symbol` (empty: text only) and `data` as its item data.
    void addSymbolItem(const QString& text, const QString& symbol, const QVariant& data = { });
    QString symbolAt(int index) const { return symbols_.value(index); }

    // The colour the item symbols are drawn in now, for the row look given.
    QColor symbolColour(bool highlighted) const;

    void showPopup() override;
    void hidePopup() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void tint(const QColor& normal, const QColor& highlighted);
    void tintForBox();

    QStringList symbols_;
    QColor normal_;
    QColor highlighted_;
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
