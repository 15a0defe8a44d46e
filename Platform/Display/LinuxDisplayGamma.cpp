/*
 * Sets and reads XRandR CRTC gamma tables for displays named by output or monitor. connection()
 * opens the X connection once and checks for RandR 1.2, crtcFor turns a display id into the CRTC
 * that carries its table, and crtcTable and writeCrtcTable move tables between the server and
 * GammaRamp. setTransferByFormula records, per CRTC, the table before its first change and the one
 * last written; restoreChangedTables writes the former back only where the latter still shows.
 * Warnings go to problems_, which a successful set or read clears.
 */
#include "Platform/Display/LinuxDisplayGamma.h"

#include "Platform/Log/Log.h"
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
    // One attempt only: after a failure display_ stays null, so later calls return null at once
    // without warning again.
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
    // A server below 1.2, e.g. 1.1, is refused; `connection` was not kept, so it is released when
    // this returns.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor)
        || major < 1 || (major == 1 && minor < 2)) {
        problems_.warning(QStringLiteral("The X display has no RandR 1.2: no gamma"));
        return nullptr;
    }
    // major is at least 1 here, so 1.5 and later, or any 2.x, turn on the monitor lookup; 1.4 does
    // not.
    hasMonitors_ = major > 1 || minor >= 5;
    // Stored only after the checks pass, so the helpers below may use display_ and x11_ once
    // crtcFor has returned a CRTC.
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
    // An output that drives no CRTC reports 0 and so counts as not found; with nameMustMatch false
    // the name is not compared, as the monitor already matched.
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
    // Stops at the first output of that name with a CRTC; an output of that name that is switched
    // off yields 0 and the search goes on.
    for (int i = 0; i < resources->noutput && !crtc; ++i)
        crtc = crtcOfOutput(resources->outputs[i], true);
    // A RandR monitor (one per output unless the user joined several) may carry the name instead.
    if (!crtc && hasMonitors_) {
        int count = 0;
        // A monitor's name is an atom; its first output's CRTC is taken, even if the monitor joins
        // several outputs.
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
    // An X error raised by any request above voids the result, even a CRTC already found.
    if (x11_->takeError())
        crtc = 0;
    if (!crtc)
        problems_.warning(QStringLiteral("No active X output named \"%1\": no gamma").arg(id));
    return crtc;
}

int LinuxDisplayGamma::gammaSize(const DisplayID& id)
{
    const RRCrtc crtc = crtcFor(id);
    // crtcFor has already warned when no CRTC is found, so only a found CRTC is asked for its
    // size.
    return crtc ? crtcGammaSize(crtc, id) : 0;
}

int LinuxDisplayGamma::crtcGammaSize(unsigned long crtc, const DisplayID& id)
{
    const int size = XRRGetCrtcGammaSize(display_, crtc);
    if (x11_->takeError())
        return 0;
    // A size of 0 is not an X error but a CRTC without a table; a negative size is reported as 0
    // too.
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
    // What the table was is read before the first change: a table that could not be put back at the end
    // is not changed at all.
    std::optional<GammaRamp> before;
    // Only the first change of a CRTC reads the old table; later changes keep the one recorded
    // then.
    if (!changed_.count(crtc)) {
        before = crtcTable(crtc);
        // A table of another size than the server reports could not be written back as it was, so
        // nothing is changed.
        if (!before || before->size() != size_t(size)) {
            problems_.warning(QStringLiteral("The gamma ramp of \"%1\" cannot be read: it is left as it is").arg(id));
            return failed;
        }
    }
    const GammaRamp ramp = GammaRamp::fromFormula(size_t(size), red, green, blue);
    if (!writeCrtcTable(crtc, ramp)) {
        problems_.warning(QStringLiteral("The X server refused the gamma ramp of \"%1\"").arg(id));
        return failed;
    }
    // The display id saved is the one named at the first change, even if a later call reaches the
    // same CRTC by another name.
    if (before)
        changed_[crtc] = { std::move(*before), ramp, id };
    else
        changed_[crtc].written = ramp;
    // Clears earlier warnings, so a failure after a success is logged again.
    problems_.clear();
    return success;
}

std::optional<GammaRamp> LinuxDisplayGamma::crtcTable(unsigned long crtc)
{
    XRRCrtcGamma* gamma = XRRGetCrtcGamma(display_, crtc);
    // The error is taken at once so it is not charged to a later request on the shared connection.
    const bool failedRead = x11_->takeError();
    // A reply without entries counts as unreadable, and a partial reply is still freed.
    if (!gamma || failedRead || gamma->size <= 0) {
        if (gamma)
            XRRFreeGamma(gamma);
        return std::nullopt;
    }
    GammaRamp ramp;
    ramp.red.assign(gamma->red, gamma->red + gamma->size);
    ramp.green.assign(gamma->green, gamma->green + gamma->size);
    ramp.blue.assign(gamma->blue, gamma->blue + gamma->size);
    XRRFreeGamma(gamma);
    return ramp;
}

bool LinuxDisplayGamma::writeCrtcTable(unsigned long crtc, const GammaRamp& ramp)
{
    // Entries are sized by the red channel; each memcpy copies its own channel's length.
    XRRCrtcGamma* gamma = XRRAllocGamma(int(ramp.size()));
    if (!gamma)
        return false;
    std::memcpy(gamma->red, ramp.red.data(), ramp.red.size() * sizeof(uint16_t));
    std::memcpy(gamma->green, ramp.green.data(), ramp.green.size() * sizeof(uint16_t));
    std::memcpy(gamma->blue, ramp.blue.data(), ramp.blue.size() * sizeof(uint16_t));
    XRRSetCrtcGamma(display_, crtc, gamma);
    XRRFreeGamma(gamma);
    // The request has no reply: a round trip makes any error it caused arrive now.
    XSync(display_, False);
    return !x11_->takeError();
}

std::optional<GammaRamp> LinuxDisplayGamma::transferTable(const DisplayID& id)
{
    const RRCrtc crtc = crtcFor(id);
    if (!crtc)
        return std::nullopt;
    auto ramp = crtcTable(crtc);
    if (!ramp) {
        problems_.warning(QStringLiteral("X output \"%1\" exposes no gamma ramp").arg(id));
        return std::nullopt;
    }
    problems_.clear();
    return ramp;
}

void LinuxDisplayGamma::restoreChangedTables()
{
    // Every CRTC changed here is visited once, keyed by CRTC rather than display name.
    for (const auto& [crtc, table] : changed_) {
        // A CRTC that went took its table along; one that shows another table now (loaded by another
        // program or the person, or made anew at another size) is theirs.
        const auto shown = crtcTable(crtc);
        if (!shown)
            continue;
        // Compares the whole table: a single differing entry, or a size change since, means
        // someone else set it.
        if (*shown != table.written || shown->size() != table.before.size()) {
            Log::info("DisplayGamma",
                QStringLiteral("The gamma ramp of \"%1\" was changed since Tavirel set it: it stays").arg(table.display));
            continue;
        }
        if (!writeCrtcTable(crtc, table.before))
            problems_.warning(QStringLiteral("The X server refused the gamma ramp of \"%1\"").arg(table.display));
    }
    // Forgets every entry, including ones whose write-back failed or was skipped, so a second call
    // does nothing.
    changed_.clear();
}

} // namespace tavirel
