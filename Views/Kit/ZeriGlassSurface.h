#pragma once

#include "Views/Kit/GlassSurfaceLook.h"

namespace tavirel {

// A widget that lays a glass surface behind whatever it holds (give it a layout and children) and
// the fallback outline over them. It re-reads the glass flag and the native-glass test at every paint.
class ZeriGlassSurface : public QWidget {
    Q_OBJECT

public:
    enum class Kind { card, circle, interactive };

    explicit ZeriGlassSurface(Kind kind = Kind::card, QWidget* parent = nullptr);

    // zeriGlassCard(cornerRadius: 14, tint: none)
    static ZeriGlassSurface* card(double cornerRadius = 14, const std::optional<ZeriColor>& tint = std::nullopt,
                                  QWidget* parent = nullptr);
    // zeriGlassCircle(tint:)
    static ZeriGlassSurface* circle(const std::optional<ZeriColor>& tint, QWidget* parent = nullptr);
    // zeriInteractiveGlass(cornerRadius: 12)
    static ZeriGlassSurface* interactive(double cornerRadius = 12, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    void setCornerRadius(double radius);
    double cornerRadius() const { return cornerRadius_; }
    void setTint(const std::optional<ZeriColor>& tint);
    const std::optional<ZeriColor>& tint() const { return tint_; }

    // The look as it would be drawn now.
    GlassSurfaceLook look() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Outline;

    Kind kind_;
    double cornerRadius_ = 14;
    std::optional<ZeriColor> tint_;
    Outline* outline_ = nullptr;
    bool hovered_ = false;
    bool pressed_ = false;
};

} // namespace tavirel
