#pragma once

#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace tavirel {

// The mock-up's segmented control, drawn in the popover's dark look: equal segments side by side, the
// selected one blue and the others dark grey, the outer two with rounded corners, each label in white
// at its segment's centre. One segment is selected at a time; a click selects the segment it was
// pressed and released on and sends the action.
class MockupSegmentedControl final : public QWidget {
    Q_OBJECT

public:
    explicit MockupSegmentedControl(const QStringList& labels, QWidget* parent = nullptr);

    int segmentCount() const { return int(labels_.size()); }
    // The segment's label; empty when it has none.
    QString label(int segment) const;
    // -1 when none is selected.
    int selectedSegment() const { return selected_; }
    // Sends no action.
    void setSelectedSegment(int segment);
    void sendAction() { emit action(); }

    struct Segment {
        QRectF rect;        // the segment's filled shape (its cell inset by 0.5)
        double cornerRadius; // 8 for the first and the last, 0 between
        bool selected;
    };
    static std::vector<Segment> segments(const QRectF& bounds, int count, int selected);

signals:
    void action();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int segmentAt(double x) const;

    QStringList labels_;
    int selected_ = -1;
    int pressed_ = -1;
};

} // namespace tavirel
