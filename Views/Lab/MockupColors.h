#pragma once

#include <QColor>

namespace tavirel {

// The named colours of the native-controls mock-up, always in their dark variants (the mock-up copies
// the popover's dark glass look), and its calibrated greys.
class MockupColors {
public:
    MockupColors() = delete;

    static QColor controlAccent();
    static QColor systemBlue();
    static QColor systemGreen();
    static QColor systemIndigo();
    static QColor label();
    static QColor secondaryLabel();
    static QColor tertiaryLabel();
    static QColor separator();
    static QColor white() { return QColor(255, 255, 255); }
    static QColor clear() { return QColor(0, 0, 0, 0); }
    // A grey given by its white level and alpha, each 0…1.
    static QColor white(double level, double alpha);
    // The colour with its alpha replaced.
    static QColor withAlpha(QColor colour, double alpha);
};

} // namespace tavirel
