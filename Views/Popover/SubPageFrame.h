#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tavirel {

class GlassCircleSymbol;
class ZeriText;

// The frame every sub-page of the popover shares: a header row (back button, the page's symbol on a
// tinted glass circle, the title with an optional subtitle, and an optional accessory at the trailing
// end), a divider and a scrolling body at most 560 high, inset by 18 on every edge.
class SubPageFrame final : public QWidget {
    Q_OBJECT

public:
    static constexpr int bodyMaximumHeight = 560;
    static constexpr int inset = 18;

    SubPageFrame(const QString& title, const std::optional<QString>& subtitle, const QString& systemImage,
                 QWidget* content, std::function<void()> onBack, QWidget* accessory = nullptr, QWidget* parent = nullptr);

    GlassCircleSymbol* backButton() const { return back_; }
    GlassCircleSymbol* pageSymbol() const { return symbol_; }
    ZeriText* titleText() const { return title_; }
    ZeriText* subtitleText() const { return subtitle_; }
    QWidget* accessory() const { return accessory_; }
    QWidget* header() const { return header_; }
    QWidget* content() const { return content_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitAccessory();

    QWidget* header_;
    GlassCircleSymbol* back_;
    GlassCircleSymbol* symbol_;
    ZeriText* title_;
    ZeriText* subtitle_ = nullptr;
    QWidget* accessory_;
    QWidget* content_;
};

} // namespace tavirel
