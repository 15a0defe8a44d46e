// The recorder against the real keyboard path: the shortcut poster types each text into a window of
// this program through the X server, and the recorder must write that same text back. This pins the
// modifier words to the keys of those names: "ctrl", "alt", "super" and "shift".

#include "Platform/Keys/X11KeyEvents.h"
#include "Platform/Session/MemoryScreenLock.h"
#include "Services/KeyboardActionService.h"
#include "Views/Popover/ShortcutRecorderButton.h"
#include "support/PollUntil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWindow>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tavirel;

namespace {

// Key releases as the window receives them (once per key, before any widget sees it). The recorder
// takes the presses for itself while it records; the releases come after it has stopped.
class KeyReleases final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            ++count;
        return false;
    }
    int count = 0;
};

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
    KeyReleases releases;
    window.windowHandle()->installEventFilter(&releases);

    for (const char* text : { "ctrl+shift+]", "alt+super+k", "ctrl+alt+super+shift+x", "super+left", "tab",
             "shift+tab", "ctrl+shift+=", "shift+1", "return", "alt+backspace", "ctrl+delete", "pagedown", "ctrl+/",
             "space" }) {
        SCOPED_TRACE(text);
        recorded.clear();
        releases.count = 0;
        recorder->click();
        ASSERT_TRUE(recorder->isRecording());
        ASSERT_TRUE(poster.perform(ZeriAction::customShortcut, QString::fromUtf8(text)).has_value());
        EXPECT_TRUE(test::pollUntil([&recorded] { return !recorded.isEmpty(); }));
        EXPECT_EQ(recorded.toStdString(), text);
        EXPECT_FALSE(recorder->isRecording());
        // Every key of the chord is released before the next recording starts.
        const int chordKeys = int(QString::fromUtf8(text).count(QLatin1Char('+'))) + 1;
        EXPECT_TRUE(test::pollUntil([&releases, chordKeys] { return releases.count >= chordKeys; }))
            << releases.count << " of " << chordKeys << " releases";
    }
    // Nothing typed into the focused field while recording.
    EXPECT_EQ(field->text(), "");
}

} // namespace
