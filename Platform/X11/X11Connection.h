#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

typedef struct _XDisplay Display;

namespace tavirel {

// One Xlib connection of our own, opened with thread support and watched by its own error trap. The
// trap is an extension error hook on this connection only: Xlib's process-wide handler of protocol
// errors, whose default ends the process and which the toolkit owns for its connection, is never
// replaced. (The handler of a lost connection is: see endProcessOnDisplayLoss.) Every X user in the
// program opens its connection here.
class X11Connection {
public:
    // Null when no X display answers (`displayName` empty means $DISPLAY).
    static std::unique_ptr<X11Connection> open(const QByteArray& displayName = { });
    ~X11Connection();

    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    Display* display() const { return display_; }
    // Why the program cannot show itself on $DISPLAY (unset, not the name of a display, no X server
    // answers there within a few seconds, the server refuses the program, or it lacks the screen named),
    // in a sentence naming the display, or nothing when the toolkit can open it. Opens a connection as
    // the toolkit will, with the user's authorisation, in a child process ended at its deadline or with
    // the program; a connection it could open is held until endProcessOnDisplayLoss, so that a server
    // that resets as its last client leaves cannot reset while the toolkit sets up its own.
    static QString unreachableDisplayText();
    // The name asked for, or $DISPLAY; for log lines.
    static QByteArray describe(const QByteArray& displayName);

    // The serial the next request will carry.
    unsigned long nextRequest() const;
    // True when a request sent since `firstSerial` failed (with `majorCode` when it is not negative);
    // the errors seen so far are forgotten either way.
    bool failedSince(unsigned long firstSerial, int majorCode = -1);
    // True when any error arrived since the last call.
    bool takeError();

    // Called once on xcb before the application object is made, after unreachableDisplayText found the
    // display usable: the server may still end before or while the toolkit connects. From then on, where
    // the toolkit gives up on the display (it cannot connect, or its connection broke), the process
    // prints our sentence and ends with status 1, in place of the toolkit's abort ("Reinstalling the
    // application may fix this problem") or its exit() through a teardown on a dead display. Installs
    // for that a Qt message handler (kept), Xlib's handler of a broken connection, and, until the first
    // turn of the event loop, handlers of SIGSEGV and SIGBUS: a crash while the toolkit starts on a
    // display that no longer answers ends the same way, any other crash stays a crash. Until that turn
    // the toolkit's messages (and ours) are held back, so that a start the display's end stops says
    // only our sentence; they are said at that turn, or where the start fails for another reason.
    static void endProcessWhereToolkitLosesDisplay();
    // From now on a lost display connection, the toolkit's or ours, ends the process at once from
    // whichever thread notices it (see the .cpp for why). Called once, right after the application
    // object exists; lets go of the connection unreachableDisplayText held, and does nothing more where
    // the program does not run on X11.
    static void endProcessOnDisplayLoss();
    // Once endProcessOnDisplayLoss has run: where something of ours finds the display silent (no tray
    // answers, a connection of ours cannot open), ends the process as a lost connection does when no X
    // server answers on the display any more, so that nothing is blamed on a missing tray or
    // permission. Returns when the display still answers (asked with the user's cookie, read at start,
    // and within a few seconds), and always in tests.
    static void endProcessIfDisplayLost();
    // Whether an X server answers on the display (`displayName` empty means $DISPLAY) as
    // endProcessIfDisplayLost asks: a connection setup carrying the user's cookie, answered within a few
    // seconds. A server busy with other clients (no room for one more connection yet, or slow to answer)
    // is waited for until then, and a signal that interrupts the wait changes nothing.
    static bool displayAnswers(const QByteArray& displayName = { });
    // True when the toolkit's own display connection has broken: the X server has ended. False where
    // the program does not run on X11.
    static bool applicationDisplayLost();

private:
    explicit X11Connection(Display* display);
    Display* display_;
};

} // namespace tavirel
