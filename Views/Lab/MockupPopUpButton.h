#pragma once

#include <QColor>
#include <QComboBox>

namespace tavirel {

// The mock-up's pop-up button: the chosen item's symbol (when it has one) and title in the content
// tint, with no border and no arrow of its own; a click opens the list of items. Choosing an item
// sends the action.
class MockupPopUpButton final : public QComboBox {
    Q_OBJECT

public:
    explicit MockupPopUpButton(QWidget* parent = nullptr);

    // Replaces every item with these titles, in order.
    void setItems(const QStringList& titles);
    // The item's symbol, drawn before its title when the item is chosen and shown in the list.
    void setItemSymbol(int index, const QString& symbol);
    QString itemSymbol(int index) const;
    // The clear colour hides the title and the symbol.
    void setContentTint(const QColor& tint);
    const QColor& contentTint() const { return tint_; }
    // Chooses the item with this title; false (and nothing chosen) when there is none.
    bool selectItem(const QString& title);
    void sendAction() { emit action(); }

signals:
    void action();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint_;
};

} // namespace tavirel
