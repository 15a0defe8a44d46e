#include "Platform/Display/LinuxDisplayGamma.h"

#include "Platform/X11/X11Connection.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace tavirel {

LinuxDisplayGamma::LinuxDisplayGamma(QByteArray displayName) : displayName_(std::move(displayName)) { }

LinuxDisplayGamma::~LinuxDisplayGamma()
{
}

Display* LinuxDisplayGamma::connection()
{
    if (openAttempted_)
        return display_;
    openAttempted_ = true;
    auto connection = X11Connection::open(displayName_);
    Display* display = connection ? connection->display() : nullptr;
    if (!display) {
        const QByteArray name = X11Connection::describe(displayName_);
        problems_.warning(
            QStringLiteral("No X display for gamma (display \"%1\")").arg(QString::fromLocal8Bit(name)));
        return nullptr;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor)
        || major < 1 || (major == 1 && minor < 2)) {
        problems_.warning(QStringLiteral("The X display has no RandR 1.2: no gamma"));
        return nullptr;
    }
    hasMonitors_ = major > 1 || minor >= 5;
    x11_ = std::move(connection);
    display_ = display;
    return display_;
}

RRCrtc LinuxDisplayGamma::crtcFor(const DisplayID& id)
{
    Display* display = connection();
    if (!display)
        return 0;
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources)
        return 0;
    auto crtcOfOutput = [&](RROutput output, bool nameMustMatch) -> RRCrtc {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
        if (!info)
            return 0;
        const bool matches = !nameMustMatch || QString::fromUtf8(info->name, info->nameLen) == id;
        const RRCrtc crtc = matches ? info->crtc : 0;
        XRRFreeOutputInfo(info);
        return crtc;
    };
    RRCrtc crtc = 0;
    for (int i = 0; i < resources->noutput && !crtc; ++i)
        crtc = crtcOfOutput(resources->outputs[i], true);
    // A RandR monitor (one per output unless the user joined several) may carry the name instead.
    if (!crtc && hasMonitors_) {
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
        for (int i = 0; monitors && i < count && !crtc; ++i) {
            char* name = XGetAtomName(display, monitors[i].name);
            if (name && QString::fromUtf8(name) == id && monitors[i].noutput > 0)
                crtc = crtcOfOutput(monitors[i].outputs[0], false);
            if (name)
                XFree(name);
        }
        if (monitors)
            XRRFreeMonitors(monitors);
    }
    XRRFreeScreenResources(resources);
    if (x11_->takeError())
        crtc = 0;
    if (!crtc)
        problems_.warning(QStringLiteral("No active X output named \"%1\": no gamma").arg(id));
    return crtc;
}

int LinuxDisplayGamma::gammaSize(const DisplayID& id)
{
    const RRCrtc crtc = crtcFor(id);
    return crtc ? crtcGammaSize(crtc, id) : 0;
}

int LinuxDisplayGamma::crtcGammaSize(unsigned long crtc, const DisplayID& id)
{
    const int size = XRRGetCrtcGammaSize(display_, crtc);
    if (x11_->takeError())
        return 0;
    if (size <= 0)
        problems_.warning(QStringLiteral("X output \"%1\" exposes no gamma ramp").arg(id));
    return std::max(size, 0);
}

int32_t LinuxDisplayGamma::setTransferByFormula(const DisplayID& id, GammaRamp::Formula red,
    GammaRamp::Formula green, GammaRamp::Formula blue)
{
    const RRCrtc crtc = crtcFor(id);
    if (!crtc)
        return noDisplay;
    const int size = crtcGammaSize(crtc, id);
    if (size <= 0)
        return noGamma;
    const GammaRamp ramp = GammaRamp::fromFormula(size_t(size), red, green, blue);
    XRRCrtcGamma* gamma = XRRAllocGamma(size);
    if (!gamma)
        return failed;
    std::memcpy(gamma->red, ramp.red.data(), ramp.red.size() * sizeof(uint16_t));
    std::memcpy(gamma->green, ramp.green.data(), ramp.green.size() * sizeof(uint16_t));
    std::memcpy(gamma->blue, ramp.blue.data(), ramp.blue.size() * sizeof(uint16_t));
    XRRSetCrtcGamma(display_, crtc, gamma);
    XRRFreeGamma(gamma);
    // The request has no reply: a round trip makes any error it caused arrive now.
    XSync(display_, False);
    if (x11_->takeError()) {
        problems_.warning(QStringLiteral("The X server refused the gamma ramp of \"%1\"").arg(id));
        return failed;
    }
    problems_.clear();
    return success;
}

std::optional<GammaRamp> LinuxDisplayGamma::transferTable(const DisplayID& id)
{
    const RRCrtc crtc = crtcFor(id);
    if (!crtc)
        return std::nullopt;
    XRRCrtcGamma* gamma = XRRGetCrtcGamma(display_, crtc);
    const bool failedRead = x11_->takeError();
    if (!gamma || failedRead || gamma->size <= 0) {
        if (gamma)
            XRRFreeGamma(gamma);
        problems_.warning(QStringLiteral("X output \"%1\" exposes no gamma ramp").arg(id));
        return std::nullopt;
    }
    GammaRamp ramp;
    ramp.red.assign(gamma->red, gamma->red + gamma->size);
    ramp.green.assign(gamma->green, gamma->green + gamma->size);
    ramp.blue.assign(gamma->blue, gamma->blue + gamma->size);
    XRRFreeGamma(gamma);
    problems_.clear();
    return ramp;
}

} // namespace tavirel
