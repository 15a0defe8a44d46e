#pragma once

// Shared set-up for the tour's tests: the kit's virtual animation time and fixed accessibility
// options, an application model over in-memory services, a recording haptic performer, the
// pictures the build rendered, and a tour view hosted at a given size.

#include "Services/HapticFeedbackService.h"
#include "Stores/TavirelModel.h"
#include "Views/Kit/KitTestSupport.h"
#include "Views/Onboarding/OnboardingPage.h"
#include "Views/Onboarding/OnboardingPictures.h"
#include "Views/Onboarding/OnboardingPresentationState.h"
#include "Views/Onboarding/OnboardingView.h"
#include "support/ModelRig.h"

#include <QAbstractButton>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tavirel::test {

struct RecordingHapticPerformer final : HapticFeedbackPerforming {
    void perform(HapticDetent::Strength strength) override { played.push_back(strength); }
    int successes() const { return int(std::count(played.begin(), played.end(), HapticDetent::Strength::strong)); }
    int steps() const { return int(std::count(played.begin(), played.end(), HapticDetent::Strength::subtle)); }
    std::vector<HapticDetent::Strength> played;
};

inline OnboardingPictures builtPictures()
{
    return { QString(), QStringLiteral(TAVIREL_ONBOARDING_PICTURES_DIR) };
}

class OnboardingTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        for (const char* name : { "TAVIREL_ONBOARDING_STEP", "TAVIREL_UI_LAB_ONBOARDING_STEP", "TAVIREL_ONBOARDING_DEMO" })
            unsetenv(name);
    }
    void TearDown() override
    {
        view.reset();
        for (const char* name : { "TAVIREL_ONBOARDING_STEP", "TAVIREL_UI_LAB_ONBOARDING_STEP", "TAVIREL_ONBOARDING_DEMO" })
            unsetenv(name);
        KitTest::TearDown();
    }

    TavirelModel& model()
    {
        if (!rig.model)
            rig.make();
        return *rig.model;
    }

    // A tour view at `size`, shown offscreen, with its callbacks written down.
    OnboardingView& makeView(QSize size = QSize(1180, 820))
    {
        OnboardingView::Callbacks callbacks;
        callbacks.onDismiss = [this] { ++dismissed; };
        callbacks.onFinish = [this] { ++finished; };
        callbacks.onRequestPermission = [this](PermissionPane pane) { requested.push_back(pane); };
        callbacks.hasTray = hasTray;
        view = std::make_unique<OnboardingView>(model(), presentation, rig.notifications, haptics, builtPictures(),
                                                std::move(callbacks));
        view->resize(size);
        view->show();
        settle();
        return *view;
    }

    // Lets every animation and queued turn finish.
    void settle(double seconds = 2.0)
    {
        QCoreApplication::processEvents();
        scheduler.advance(seconds);
        QCoreApplication::processEvents();
    }

    template <typename Page>
    Page* page() const
    {
        return qobject_cast<Page*>(view->currentPage());
    }

    // A click where the pointer would be over `widget` on the scaled canvas.
    void clickThroughView(const QWidget* widget)
    {
        const QPoint at = view->viewCentreOf(widget);
        click(view->viewport(), at);
        QCoreApplication::processEvents();
    }

    void post(const char* name, const QVariantMap& info = { }) { rig.notifications.post(QString::fromLatin1(name), info); }

    // The whole view as a window shows it.
    QImage grab()
    {
        QCoreApplication::processEvents();
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        static_cast<QWidget*>(view.get())->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    ModelRig rig;
    // The desktop's tray as the view is told of it; unset: there is one.
    std::function<bool()> hasTray;
    OnboardingPresentationState presentation;
    RecordingHapticPerformer haptics;
    std::unique_ptr<OnboardingView> view;
    int dismissed = 0;
    int finished = 0;
    std::vector<PermissionPane> requested;
};

} // namespace tavirel::test
