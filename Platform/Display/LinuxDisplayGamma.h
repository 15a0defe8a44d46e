#pragma once

#include "Platform/Display/DisplayGamma.h"
#include "Platform/Log/ProblemLog.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

// Xlib's types stay out of this header: its macros (None, Bool, Status…) clash with other code.
struct _XDisplay;

namespace tavirel {
class X11Connection;
}

namespace tavirel {

// Gamma through XRandR: a display id is an output name (or a RandR monitor name), whose CRTC
// carries the table. It keeps its own connection to the X server, opened on first use; X errors on
// that connection (an output that vanished between two requests) become failed statuses instead of
// ending the process.
class LinuxDisplayGamma final : public DisplayGamma {
public:
    // `displayName` as for XOpenDisplay; empty means $DISPLAY.
    explicit LinuxDisplayGamma(QByteArray displayName = { });
    ~LinuxDisplayGamma() override;
    LinuxDisplayGamma(const LinuxDisplayGamma&) = delete;
    LinuxDisplayGamma& operator=(const LinuxDisplayGamma&) = delete;

    int32_t setTransferByFormula(const DisplayID& display, GammaRamp::Formula red, GammaRamp::Formula green,
        GammaRamp::Formula blue) override;
    std::optional<GammaRamp> transferTable(const DisplayID& display) override;
    void restoreChangedTables() override;

    // The number of entries of the display's table; 0 when it has none or cannot be reached.
    int gammaSize(const DisplayID& display);

private:
    _XDisplay* connection();
    unsigned long crtcFor(const DisplayID& display);
    int crtcGammaSize(unsigned long crtc, const DisplayID& display);
    std::optional<GammaRamp> crtcTable(unsigned long crtc);
    bool writeCrtcTable(unsigned long crtc, const GammaRamp& ramp);

    // A CRTC's table as it was before the first change made here, and the one last written, by CRTC:
    // the CRTC holds the table, whichever of its outputs (or monitor) names it.
    struct ChangedTable {
        GammaRamp before;
        GammaRamp written;
        DisplayID display;
    };

    QByteArray displayName_;
    std::unique_ptr<X11Connection> x11_;
    _XDisplay* display_ = nullptr;
    bool openAttempted_ = false;
    bool hasMonitors_ = false; // RandR 1.5: outputs may also be found through monitor names
    std::map<unsigned long, ChangedTable> changed_;
    ProblemLog problems_ { "DisplayGamma" };
};

} // namespace tavirel
