#pragma once

#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Kit/ZeriColor.h"
#include "Views/Kit/ZeriGlassSurface.h"

class QVBoxLayout;

namespace tavirel {

class ZeriLabel;

// The titled card's decisions. The secondary colour means "no accent": an untinted surface and a
// label in the primary colour; any other colour tints both.
namespace ZeriCardModel {
inline constexpr double defaultSpacing = 12;
inline constexpr double defaultPadding = 16;
bool hasAccent(const ZeriColor& accent);
// The accent for text and symbols (ZeriColor::asText), else the primary colour.
ZeriColor labelColor(const ZeriColor& accent);
// The accent, faint, tinting the glass; none without an accent.
std::optional<ZeriColor> surfaceTint(const ZeriColor& accent);
} // namespace ZeriCardModel

// A titled section on a glass card: the symbol and title in the headline style above the content,
// `spacing` apart, inset by `padding` on every edge, spanning the full width offered with its
// contents at the leading edge. The surface is the glass card (radius 14) and follows the glass flag.
class ZeriCard : public ZeriGlassSurface {
    Q_OBJECT

public:
    // `content` (may be null) is made by the caller once and becomes the card's child.
    ZeriCard(const QString& title, const QString& systemImage, QWidget* content,
             const ZeriColor& accent = ZeriColor::secondary(), double spacing = ZeriCardModel::defaultSpacing,
             double padding = ZeriCardModel::defaultPadding, QWidget* parent = nullptr);

    QString title() const;
    QString systemImage() const;
    const ZeriColor& accent() const { return accent_; }
    double spacing() const { return spacing_; }
    double padding() const { return padding_; }
    QWidget* content() const { return content_; }
    ZeriLabel* label() const { return label_; }

    void setAccent(const ZeriColor& accent);
    void setSpacing(double spacing);
    void setPadding(double padding);
    // Replaces the content (the old one is deleted).
    void setContent(QWidget* content);

private:
    ZeriColor accent_;
    double spacing_;
    double padding_;
    ZeriLabel* label_;
    QWidget* content_ = nullptr;
    QVBoxLayout* layout_;
};

} // namespace tavirel
