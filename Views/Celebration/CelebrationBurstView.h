#pragma once

#include "Views/Celebration/CelebrationConfetti.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace tavirel {

class CelebrationBannerView;

// The celebration's circle: everything inside is clipped to the 220-point disc. It holds the banner,
// which it paints with the banner's spring or fade, and the confetti in front of it. Its clock is the
// seconds since the celebration was shown, moved on by setTime().
class CelebrationBurstView final : public QWidget {
    Q_OBJECT

public:
    // Takes the banner as its child; `confetti` may be null (reduced motion, or no particle image).
    CelebrationBurstView(CelebrationBannerView* banner, std::unique_ptr<CelebrationConfetti> confetti,
                         bool reduceMotion, QWidget* parent = nullptr);
    ~CelebrationBurstView() override;

    void setTime(double seconds);
    double time() const { return time_; }
    // Births of confetti stop `seconds` after the celebration was shown (the end of the burst), even
    // when no frame has been drawn that late yet; particles already born fall on.
    void stopConfetti(double seconds);

    CelebrationBannerView* banner() const { return banner_.data(); }
    CelebrationConfetti* confetti() const { return confetti_.get(); }
    bool reduceMotion() const { return reduceMotion_; }
    double bannerScale() const;
    double bannerOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<CelebrationBannerView> banner_;
    std::unique_ptr<CelebrationConfetti> confetti_;
    bool reduceMotion_ = false;
    double time_ = 0;
};

} // namespace tavirel
