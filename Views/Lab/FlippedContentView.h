#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace tavirel {

// A plain container of the mock-up whose coordinates run from the top left, y growing downward (the
// only way widgets run). With a layer look it paints a rounded background and border itself: the
// mock-up's glass cards, dots and separator boxes.
class FlippedContentView : public QWidget {
    Q_OBJECT

public:
    struct LayerLook {
        QColor background;
        QColor border;
        double borderWidth = 0;
        double cornerRadius = 0;
    };

    explicit FlippedContentView(const QRect& frame, QWidget* parent = nullptr);

    const std::optional<LayerLook>& layerLook() const { return layerLook_; }
    void setLayerLook(const LayerLook& look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<LayerLook> layerLook_;
};

} // namespace tavirel
