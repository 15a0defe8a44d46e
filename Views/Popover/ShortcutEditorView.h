#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace tavirel {

class ShortcutRecorderButton;
class ShortcutTextField;
class TavirelModel;
class ZeriText;

// One row of the shortcut editor: its title and the shortcut text it edits.
struct ShortcutEditorBinding {
    QString title;
    std::function<QString()> read;
    std::function<void(const QString&)> write;
};

// The shortcuts page: a help line and one row per custom shortcut, each a title, a text field that
// writes its text when editing ends, if the whole text is usable (and says beneath it why any other
// was not taken), and a recorder writing into the same shortcut.
class ShortcutEditorView final : public QWidget {
    Q_OBJECT

public:
    // The five rows over the model's custom shortcuts, kept in step with them.
    explicit ShortcutEditorView(TavirelModel& model, QWidget* parent = nullptr);
    explicit ShortcutEditorView(std::vector<ShortcutEditorBinding> rows, QWidget* parent = nullptr);

    static QString helpText();
    static QString placeholderText();
    // "Zeri left", "Zeri right", "Modified left", "Modified right", "Three-finger".
    static std::vector<ShortcutEditorBinding> modelRows(TavirelModel& model);

    // Shows each row's shortcut as it is now; a field that already shows it, or that holds a draft or
    // a refused text typed since, is left alone, so the cursor stays where the user is typing.
    void refresh();

    int rowCount() const { return int(rows_.size()); }
    QLabel* titleLabel(int row) const { return rows_[size_t(row)].title; }
    ShortcutTextField* field(int row) const { return rows_[size_t(row)].field; }
    ShortcutRecorderButton* recorder(int row) const { return rows_[size_t(row)].recorder; }
    ZeriText* helpLabel() const { return help_; }

private:
    struct Row {
        ShortcutEditorBinding binding;
        QLabel* title;
        ShortcutTextField* field;
        ShortcutRecorderButton* recorder;
    };

    ZeriText* help_;
    std::vector<Row> rows_;
};

} // namespace tavirel
