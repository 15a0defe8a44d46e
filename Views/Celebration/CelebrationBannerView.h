#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace tavirel {

// The celebration's round banner: an emoji over a bold title over a wrapped subtitle, centred on a
// 220-point disc of the HUD-window material (glass preference on) or the opaque window background
// (off). The texts are shown verbatim, as plain text.
class CelebrationBannerView final : public QWidget {
    Q_OBJECT

public:
    CelebrationBannerView(const QString& emoji, const QString& title, const QString& subtitle, bool liquidGlass,
                          QWidget* parent = nullptr);

    const QString& emoji() const { return emoji_; }
    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }
    bool liquidGlass() const { return liquidGlass_; }

    static constexpr double side = 220;
    static constexpr double spacing = 6;
    static constexpr double horizontalPadding = 28;
    static constexpr double verticalPadding = 24;
    static constexpr double emojiSize = 38;
    static constexpr double titleSize = 18;
    static constexpr double subtitleSize = 11.5;

    // Where each text goes: a centred stack, 6 points apart, within the padding.
    struct Layout {
        QRectF emoji;
        QRectF title;
        QRectF subtitle;
    };
    Layout layout() const;

    // The disc and the texts, in the banner's coordinates.
    void paintBanner(QPainter& painter) const;

    // While a host paints the banner (with its own scale and fade), the banner paints nothing itself.
    void setPaintedByHost(bool painted) { paintedByHost_ = painted; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString emoji_;
    QString title_;
    QString subtitle_;
    bool liquidGlass_ = true;
    bool paintedByHost_ = false;
};

} // namespace tavirel
