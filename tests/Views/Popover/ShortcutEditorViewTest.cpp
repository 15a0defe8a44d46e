#include "Views/Popover/ShortcutEditorView.h"
#include "Views/Popover/ShortcutRecorderButton.h"
#include "Views/Popover/ShortcutTextField.h"
#include "Views/Kit/ZeriText.h"

#include "../Kit/KitTestSupport.h"
#include "support/ModelRig.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QLabel>
#include <QLineEdit>

using namespace tavirel;
using tavirel::test::KitTest;

namespace {

class ShortcutEditorViewTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        std::vector<ShortcutEditorBinding> rows;
        for (const char* title : { "Zeri left", "Zeri right", "Modified left", "Modified right", "Three-finger" }) {
            const int index = int(rows.size());
            texts.push_back(index == 4 ? "ctrl+space" : "ctrl+[");
            rows.push_back({ title, [this, index] { return texts[size_t(index)]; },
                [this, index](const QString& text) {
                    texts[size_t(index)] = text;
                    ++writes;
                } });
        }
        view = std::make_unique<ShortcutEditorView>(std::move(rows));
        view->resize(452, 320);
        view->show();
    }

    // A key press as the window system delivers it to the focused field.
    void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = { })
    {
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, text);
        override.ignore();
        QCoreApplication::sendEvent(target, &override);
        overrideClaimed = override.isAccepted();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(target, &event);
    }

    std::vector<QString> texts;
    int writes = 0;
    bool overrideClaimed = false;
    std::unique_ptr<ShortcutEditorView> view;
};

TEST_F(ShortcutEditorViewTest, RowsAndTyping)
{
    EXPECT_EQ(view->helpLabel()->text(), "Type a shortcut like ctrl+shift+], or press Record and hit the keys. Used when a "
                                         "zeri direction \u2014 or the three-finger gesture \u2014 is set to Custom Shortcut.");
    ASSERT_EQ(view->rowCount(), 5);
    EXPECT_EQ(view->titleLabel(0)->text(), "Zeri left");
    EXPECT_EQ(view->titleLabel(4)->text(), "Three-finger");
    EXPECT_EQ(view->titleLabel(2)->width(), 80);
    EXPECT_EQ(view->field(4)->text(), "ctrl+space");
    EXPECT_EQ(view->field(0)->placeholderText(), "ctrl+shift+]");
    EXPECT_EQ(view->recorder(0)->text(), "Record");
    EXPECT_FALSE(view->field(1)->reasonLabel()->isVisibleTo(view.get()));

    // A text is a draft until editing ends: however usable a part of it looks, nothing is written
    // while it is typed, and whatever refreshes in between leaves the draft alone.
    ShortcutTextField* field = view->field(1);
    QApplication::setActiveWindow(view.get());
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "ctrl+");
    EXPECT_EQ(texts[1], "ctrl+[");
    view->refresh();
    EXPECT_EQ(field->text(), "ctrl+");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(texts[1], "ctrl+[");
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(field->refusal(), "Add a key after the modifiers");
    EXPECT_TRUE(field->reasonLabel()->isVisibleTo(view.get()));
    EXPECT_GT(field->reasonLabel()->mapTo(view.get(), QPoint(0, 0)).y(), field->mapTo(view.get(), QPoint(0, 0)).y());
    // The reason stays while the text does, through refreshes and the end of another editing...
    view->refresh();
    field->commit();
    EXPECT_EQ(field->text(), "ctrl+");
    EXPECT_EQ(field->refusal(), "Add a key after the modifiers");
    // ...and goes with the next key.
    QTest::keyClick(field, Qt::Key_T, Qt::NoModifier);
    EXPECT_FALSE(field->reasonLabel()->isVisibleTo(view.get()));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(texts[1], "ctrl+t");
    EXPECT_EQ(writes, 1);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(writes, 1) << "an editing that changed nothing writes nothing";

    // A change made elsewhere shows in its field, and drops a draft or a refused text.
    QTest::keyClicks(field, "++");
    texts[1] = "alt+left";
    view->refresh();
    EXPECT_EQ(field->text(), "alt+left");
    field->commit();
    EXPECT_EQ(field->refusal(), "");
    EXPECT_EQ(texts[1], "alt+left");
}

TEST_F(ShortcutEditorViewTest, RecordingTakesOneKeyPressAndKeepsItFromTheField)
{
    ShortcutTextField* field = view->field(0);
    ShortcutRecorderButton* recorder = view->recorder(0);
    field->setFocus();
    recorder->click();
    EXPECT_EQ(recorder->text(), "Press keys");
    EXPECT_EQ(ShortcutRecorderButton::installedMonitorCount(), 1);

    // Modifiers alone and keys the poster cannot type keep it waiting; nothing reaches the field. A
    // key it cannot store is refused beside the field, in the words the same keys typed get.
    press(field, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(field->refusal(), "");
    press(field, Qt::Key_Plus, Qt::NoModifier, "+");
    press(field, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(field->text(), "ctrl+[");
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(field->refusal().toStdString(), "\u201cf5\u201d is not a key Tavirel can press");
    EXPECT_TRUE(field->reasonLabel()->isVisibleTo(view.get()));

    // The key press is claimed before any shortcut can fire, then recorded.
    press(field, Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier, "}");
    EXPECT_TRUE(overrideClaimed);
    EXPECT_EQ(texts[0], "ctrl+shift+]");
    EXPECT_EQ(field->text(), "ctrl+shift+]");
    EXPECT_EQ(field->refusal(), "") << "the reason goes with the recorded keys";
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->text(), "Record");
    EXPECT_EQ(ShortcutRecorderButton::installedMonitorCount(), 0);

    // Afterwards keys type into the field again, and shortcuts are left to the program.
    press(field, Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(field->text(), "ctrl+shift+]x");
    press(field, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(overrideClaimed);
}

TEST_F(ShortcutEditorViewTest, EscapeASecondClickAndLeavingEndTheRecordingWithoutWriting)
{
    ShortcutRecorderButton* recorder = view->recorder(2);
    ShortcutTextField* field = view->field(2);
    field->setFocus();

    // Counts the key presses that reach the field (and so would travel on to the popover).
    struct KeyCounter : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            presses += event->type() == QEvent::KeyPress;
            return false;
        }
    } reached;
    field->installEventFilter(&reached);

    recorder->click();
    press(field, Qt::Key_Escape);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(field->text(), "ctrl+[");
    EXPECT_EQ(reached.presses, 0);

    // Start, stop, start: never two monitors.
    recorder->click();
    recorder->click();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(ShortcutRecorderButton::installedMonitorCount(), 0);
    recorder->click();
    EXPECT_EQ(ShortcutRecorderButton::installedMonitorCount(), 1);

    // Another recorder starting leaves this one's monitor to this one.
    view->recorder(3)->click();
    EXPECT_EQ(ShortcutRecorderButton::installedMonitorCount(), 2);
    view->recorder(3)->click();

    // Leaving the page removes the monitor; later key presses behave normally.
    view->hide();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(ShortcutRecorderButton::installedMonitorCount(), 0);
    EXPECT_EQ(writes, 0);
    press(field, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(field->text(), "ctrl+[a");
    EXPECT_EQ(reached.presses, 1);
}

TEST_F(ShortcutEditorViewTest, RendersIntoTheRendersFolder)
{
    view->recorder(1)->click();
    view->field(2)->selectAll();
    QTest::keyClicks(view->field(2), "cmd+q");
    QTest::keyClick(view->field(2), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    const QImage image = renderOver(view.get(), QColor(40, 40, 44));
    save(image, "shortcut-editor");
    EXPECT_EQ(image.size(), QSize(452, 320));
    // The fields are drawn: the row of the first field is not all backdrop.
    const QRect fieldRect(view->field(0)->mapTo(view.get(), QPoint(0, 0)), view->field(0)->size());
    EXPECT_NE(image.pixelColor(fieldRect.center()), QColor(40, 40, 44));
    // The reason beneath a refused field is laid out whole inside the page, clear of the next row.
    const QWidget* reason = view->field(2)->reasonLabel();
    const QRect reasonRect(reason->mapTo(view.get(), QPoint(0, 0)), reason->size());
    EXPECT_TRUE(view->rect().contains(reasonRect));
    EXPECT_GE(reason->width(), reason->sizeHint().width());
    EXPECT_LE(reasonRect.bottom(), view->field(3)->mapTo(view.get(), QPoint(0, 0)).y());
    view->recorder(1)->click();
}

} // namespace

namespace {

// Over the model: the five custom shortcuts in order, written by typing and by recording, and
// kept in step with changes made elsewhere.
TEST_F(KitTest, ShortcutEditorOverTheModel)
{
    test::ModelRig rig;
    TavirelModel& model = rig.make();
    ShortcutEditorView view(model);
    view.show();
    const QStringList shown { view.field(0)->text(), view.field(1)->text(), view.field(2)->text(),
        view.field(3)->text(), view.field(4)->text() };
    EXPECT_EQ(shown, (QStringList { "ctrl+[", "ctrl+]", "ctrl+[", "ctrl+]", "ctrl+space" }));

    view.field(3)->setFocus();
    view.recorder(3)->click();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::sendEvent(view.field(3), &press);
    EXPECT_EQ(model.modifierRightCustomShortcut(), "ctrl+shift+tab");
    EXPECT_EQ(rig.defaults.stringValue("modifierRightCustomShortcut"), "ctrl+shift+tab");
    EXPECT_EQ(view.field(3)->text(), "ctrl+shift+tab");

    QApplication::setActiveWindow(&view);
    view.field(4)->setFocus();
    view.field(4)->selectAll();
    QTest::keyClicks(view.field(4), "alt+space");
    QTest::keyClick(view.field(4), Qt::Key_Return);
    EXPECT_EQ(model.threeFingerCustomShortcut(), "alt+space");

    model.setLeftCustomShortcut("super+left");
    EXPECT_EQ(view.field(0)->text(), "super+left");

    // Bad input of every kind answers beside the field and stores nothing.
    const QStringList before = rig.defaults.writes;
    for (const QString& bad : { QString(), QStringLiteral("ctrl+alt"), QStringLiteral("cmd+q"), QStringLiteral("ctrl+f13"),
             QString(10 * 1024, QLatin1Char('k')), QStringLiteral("ctrl+\x01q") }) {
        view.field(0)->setFocus();
        view.field(0)->selectAll();
        // Pasted: a control character cannot be typed.
        QGuiApplication::clipboard()->setText(bad);
        if (bad.isEmpty())
            QTest::keyClick(view.field(0), Qt::Key_Backspace);
        else
            QTest::keyClick(view.field(0), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(view.field(0), Qt::Key_Return);
        EXPECT_EQ(view.field(0)->text(), bad);
        EXPECT_FALSE(view.field(0)->refusal().isEmpty()) << bad.left(20).toStdString();
    }
    EXPECT_EQ(model.leftCustomShortcut(), "super+left");
    EXPECT_EQ(rig.defaults.writes, before);
}

// Typed key by key into each of the five rows over the model: nothing is stored while a text is typed,
// however usable a part of it looks ("c" of "cmd+t", "h" of "hyper+k", "ctrl+a" of a long text). When
// editing ends (Enter, the focus leaving, the page hidden) the whole text is stored if it is usable;
// otherwise the stored shortcut stays and the reason shows beside the field. A restart shows what was
// stored.
TEST_F(KitTest, ATypedShortcutIsStoredWholeWhenEditingEndsOrNotAtAll)
{
    enum class End { enter, focusLeaves, pageHidden };
    struct Case {
        QString typed;
        End end;
        QString refusal; // empty: the text is stored
    };
    const Case cases[] = {
        { "ctrl+t", End::enter, "" },
        { "cmd+t", End::enter, "Use Ctrl, Alt, Super or Shift, not \u201Ccmd\u201D" },
        { "alt+shift+left", End::focusLeaves, "" },
        { "hyper+k", End::focusLeaves, "\u201Chyper\u201D is not Ctrl, Alt, Super or Shift" },
        { "super+space", End::pageHidden, "" },
        { "f5", End::pageHidden, "\u201Cf5\u201D is not a key Tavirel can press" },
        { "ctrl+" + QString(195, QLatin1Char('a')), End::enter, "Too long for a shortcut" },
        { "CTRL + ]", End::focusLeaves, "" },
    };
    const char* const keys[] = { "leftCustomShortcut", "rightCustomShortcut", "modifierLeftCustomShortcut",
        "modifierRightCustomShortcut", "threeFingerCustomShortcut" };

    for (int row = 0; row < 5; ++row) {
        for (const Case& c : cases) {
            const std::string where = std::string(keys[row]) + " " + c.typed.left(20).toStdString();
            test::ModelRig rig;
            QString stored;
            {
                TavirelModel& model = rig.make();
                const auto read = ShortcutEditorView::modelRows(model)[size_t(row)].read;
                ShortcutEditorView view(model);
                view.show();
                QApplication::setActiveWindow(&view);
                ShortcutTextField* field = view.field(row);
                field->setFocus();
                field->selectAll();
                const QString before = read();
                const QStringList writesBefore = rig.defaults.writes;

                for (const QChar key : c.typed) {
                    QTest::keyClicks(field, QString(key));
                    ASSERT_EQ(read(), before) << where << " after \"" << field->text().left(20).toStdString() << "\"";
                }
                EXPECT_EQ(rig.defaults.writes, writesBefore) << where;
                EXPECT_EQ(field->text(), c.typed) << where;

                switch (c.end) {
                case End::enter:
                    QTest::keyClick(field, Qt::Key_Return);
                    break;
                case End::focusLeaves:
                    view.field((row + 1) % 5)->setFocus();
                    break;
                case End::pageHidden:
                    view.hide();
                    QCoreApplication::sendPostedEvents();
                    break;
                }

                EXPECT_EQ(field->refusal(), c.refusal) << where;
                EXPECT_EQ(field->reasonLabel()->isVisibleTo(&view), !c.refusal.isEmpty()) << where;
                if (c.refusal.isEmpty()) {
                    EXPECT_EQ(read(), c.typed) << where;
                    EXPECT_EQ(rig.defaults.stringValue(keys[row]), c.typed) << where;
                } else {
                    EXPECT_EQ(read(), before) << where;
                    EXPECT_EQ(rig.defaults.writes, writesBefore) << where;
                    EXPECT_EQ(field->text(), c.typed) << where << ": the refused text stays to be mended";
                }
                stored = read();
            }

            // After a restart over the same settings the field shows what was stored.
            rig.model.reset();
            ShortcutEditorView view(rig.make());
            EXPECT_EQ(view.field(row)->text(), stored) << where;
        }
    }
}

} // namespace
