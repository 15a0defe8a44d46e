/*
 * Builds the shortcuts page: a wrapping help caption above one row per binding, each made of a
 * fixed-width title, a text field and a Record button, with the field's refusal label on its own
 * line beneath. A binding's read and write functions are the page's only way to reach a shortcut.
 * The model constructor supplies the five model bindings and refreshes on the model's change
 * signals. Typed text is passed straight to write. A recorded text is written, then the field is
 * reset to what read returns and every row is refreshed.
 */
#include "Views/Popover/ShortcutEditorView.h"

#include "Stores/TavirelModel.h"
#include "Views/Popover/ShortcutRecorderButton.h"
#include "Views/Popover/ShortcutTextField.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavirel {

ShortcutEditorView::ShortcutEditorView(TavirelModel& model, QWidget* parent)
    : ShortcutEditorView(modelRows(model), parent)
{
    // Any one of the five change signals refreshes every row, not only the one whose shortcut
    // changed.
    for (auto changed : { &TavirelModel::leftCustomShortcutChanged, &TavirelModel::rightCustomShortcutChanged,
             &TavirelModel::modifierLeftCustomShortcutChanged, &TavirelModel::modifierRightCustomShortcutChanged,
             &TavirelModel::threeFingerCustomShortcutChanged })
        connect(&model, changed, this, &ShortcutEditorView::refresh);
}

std::vector<ShortcutEditorBinding> ShortcutEditorView::modelRows(TavirelModel& model)
{
    // The model outlives the popover's pages.
    TavirelModel* m = &model;
    // The order here is the display order and the row index used by titleLabel(), field() and
    // recorder().
    return {
        { QStringLiteral("Zeri left"), [m] { return m->leftCustomShortcut(); },
            [m](const QString& text) { m->setLeftCustomShortcut(text); } },
        { QStringLiteral("Zeri right"), [m] { return m->rightCustomShortcut(); },
            [m](const QString& text) { m->setRightCustomShortcut(text); } },
        { QStringLiteral("Modified left"), [m] { return m->modifierLeftCustomShortcut(); },
            [m](const QString& text) { m->setModifierLeftCustomShortcut(text); } },
        { QStringLiteral("Modified right"), [m] { return m->modifierRightCustomShortcut(); },
            [m](const QString& text) { m->setModifierRightCustomShortcut(text); } },
        { QStringLiteral("Three-finger"), [m] { return m->threeFingerCustomShortcut(); },
            [m](const QString& text) { m->setThreeFingerCustomShortcut(text); } },
    };
}

ShortcutEditorView::ShortcutEditorView(std::vector<ShortcutEditorBinding> rows, QWidget* parent)
    : QWidget(parent)
    , help_(new ZeriText(helpText(), zeriFont(ZeriTextStyle::caption), ZeriColor::secondary()))
{
    help_->setWrapping(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(help_);

    for (ShortcutEditorBinding& binding : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* title = new QLabel(binding.title);
        title->setTextFormat(Qt::PlainText);
        title->setFont(zeriFont(ZeriTextStyle::subheadline));
        // The 80 here and the indent of the reason line below must stay equal, or the reason label
        // no longer lines up with the field.
        title->setFixedWidth(80);
        title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        auto* field = new ShortcutTextField(placeholderText());
        field->showStored(binding.read());
        // Each field and each Record button told apart by its row, read as the row's title shows it.
        field->setAccessibleName(binding.title);
        title->setBuddy(field);
        auto* recorder = new ShortcutRecorderButton;
        recorder->setSubject(binding.title);
        recorder->setCurrentShortcut(binding.read());
        line->addWidget(title, 0, Qt::AlignVCenter);
        line->addWidget(field, 1, Qt::AlignVCenter);
        line->addWidget(recorder, 0, Qt::AlignVCenter);
        column->addLayout(line);
        // The reason a typed text was refused, under the field it belongs to.
        auto* reasonLine = new QHBoxLayout;
        // 80 for the title plus the 8 of spacing gives an 88-pixel indent, so the reason starts at
        // the field's left edge.
        reasonLine->setContentsMargins(80 + line->spacing(), 0, 0, 0);
        reasonLine->addWidget(field->reasonLabel());
        column->addLayout(reasonLine);

        // The binding is moved into rows_ at the end of this pass, so the lambdas capture their
        // own copies of its functions instead of referring to it.
        const auto write = binding.write;
        const auto read = binding.read;
        connect(field, &ShortcutTextField::shortcutEdited, this, [write](const QString& text) { write(text); });
        connect(recorder, &ShortcutRecorderButton::shortcutRecorded, this, [this, write, read, field](const QString& text) {
            write(text);
            // resetTo rather than showStored, so the recorded value replaces any draft the field
            // held; refresh then updates the other rows and the recorder's description.
            field->resetTo(read());
            refresh();
        });
        connect(recorder, &ShortcutRecorderButton::keyRefused, field, &ShortcutTextField::showRefusal);
        rows_.push_back({ std::move(binding), title, field, recorder });
    }
    // Keeps the rows packed at the top when the page is taller than its content.
    column->addStretch(1);
}

QString ShortcutEditorView::helpText()
{
    return QStringLiteral("Type a shortcut like ctrl+shift+], or press Record and hit the keys. Used when a zeri "
                          "direction \u2014 or the three-finger gesture \u2014 is set to Custom Shortcut.");
}

QString ShortcutEditorView::placeholderText()
{
    return QStringLiteral("ctrl+shift+]");
}

void ShortcutEditorView::refresh()
{
    // Each row reads its binding afresh, so fields and recorder descriptions show what the owner
    // holds now, not what was last written.
    for (const Row& row : rows_) {
        row.field->showStored(row.binding.read());
        row.recorder->setCurrentShortcut(row.binding.read());
    }
}

} // namespace tavirel
