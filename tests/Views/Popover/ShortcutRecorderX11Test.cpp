// The recorder against the real keyboard path: the shortcut poster types each text into a window of
// this program through the X server, and the recorder must write that same text back. This pins the
// modifier words to the keys of those names: "ctrl", "alt", "super" and "shift".

#include "Platform/Keys/X11KeyEvents.h"
#include "Platform/Session/MemoryScreenLock.h"
#include "Services/KeyboardActionService.h"
#include "Views/Popover/ShortcutRecorderButton.h"
#include "support/PollUntil.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWindow>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tavirel;

namespace {

TEST(ShortcutRecorderX11, RecordsWhatThePosterTypes)
{
    std::shared_ptr<KeyEvents> keys = X11KeyEvents::create();
    ASSERT_TRUE(keys) << "needs the Xvfb display that scripts/test starts, with XTest";
    KeyboardActionService poster(keys, std::make_shared<MemoryScreenLock>());

    QWidget window;
    auto* field = new QLineEdit;
    auto* recorder = new ShortcutRecorderButton;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(field);
    column->addWidget(recorder);
    QString recorded;
    QObject::connect(recorder, &ShortcutRecorderButton::shortcutRecorded, [&recorded](const QString& text) { recorded = text; });
    window.show();
    ASSERT_TRUE(test::pollUntil([&window] { return window.isVisible() && window.windowHandle()->isExposed(); }));
    window.activateWindow();
    field->setFocus();
    ASSERT_TRUE(test::pollUntil([&window] { return QApplication::activeWindow() == &window; }));

    for (const char* text : { "ctrl+shift+]", "alt+super+k", "ctrl+alt+super+shift+x", "super+left", "tab",
             "shift+tab", "ctrl+shift+=", "shift+1", "return", "alt+delete", "pagedown", "ctrl+/", "space" }) {
        SCOPED_TRACE(text);
        recorded.clear();
        recorder->click();
        ASSERT_TRUE(recorder->isRecording());
        ASSERT_TRUE(poster.perform(ZeriAction::customShortcut, QString::fromUtf8(text)).has_value());
        EXPECT_TRUE(test::pollUntil([&recorded] { return !recorded.isEmpty(); }));
        EXPECT_EQ(recorded.toStdString(), text);
        EXPECT_FALSE(recorder->isRecording());
        // Let the chord's key releases arrive before the next recording.
        test::pollUntil([] { return false; }, 0.05);
    }
    // Nothing typed into the focused field while recording.
    EXPECT_EQ(field->text(), "");
}

} // namespace
