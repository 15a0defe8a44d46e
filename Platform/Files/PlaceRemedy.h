#pragma once

#include "Platform/Files/TrustedFolder.h"

#include <QString>

namespace tavirel {

// What the person can do about a place on the way to a folder of theirs that refused them (a folder or
// file not theirs, or that others may write, a link of another user's, something other than a folder, a
// folder closed to them): one rule for the settings and the login entry, which each put it in their own
// sentence.
// A place of the person's own is mended where it stands: chmod go-w, setfacl -b, chmod u+rwx. Any other
// place that stands in a folder the person owns, or is reached through a link that does, is put out of
// the way and a folder of the person's own made in its place: the link removed (rm), or the place moved
// aside under a name that is free (mv … .old, cut shorter where the name with ".old" would be too long).
// A link is preferred to the place it leads to: removing it moves nothing of anyone's. Where no command
// of the person's can mend it, the place is named for its owner or an administrator to change. Whose the
// place is is always said, root's too, and a link by where it leads. Every path is quoted as a shell
// takes it (ShellWord), so the command can be pasted as it stands; the callers put the command on a line
// of its own (instruction()), so that no punctuation of the sentence sticks to it.
struct PlaceRemedy {
    // Said of the place before what to do, or empty: "/a is not a folder and belongs to root", "/a is a
    // link to /b".
    QString lead;
    // What to do, to follow "To mend it, " and come before the command: "run", "remove that link and make
    // a folder of your own in its place". Where no command can be given, the whole of what the person
    // can do ("move it aside under another name …").
    QString what;
    // The command alone; empty where none of the person's mends the place.
    QString command;
    // Where nothing of the person's mends it: the place its owner or an administrator can change, the
    // link on the way that leads there (empty where none does), and who owns it ("root", "the user bob";
    // empty where that cannot be read); or, `removeLink`, another user's link that the owner of the
    // folder it stands in can remove (`askedOwner` is then that folder's).
    QString asked;
    QString askedThrough;
    QString askedOwner;
    bool removeLink = false;

    bool offersCommand() const { return !command.isEmpty(); }
    // Nothing known that the person could do (a read-only file system, a full disk).
    bool isEmpty() const { return what.isEmpty() && asked.isEmpty(); }
    // What to do, then the command on a line of its own, ready for the rest of the sentence on the next
    // line ("run:\nchmod go-w /a\n"); without a command, what to do alone.
    QString instruction() const;

    // A place that stopped the walk to the folder `folder` (the path given to TrustedFolder::open), or
    // to the file an entry there leads to (TrustedFolder::entry, Entry::fault()); an error of the system
    // there where one is known to be mended (something other than a folder, a folder closed).
    static PlaceRemedy forStop(const TrustedFolder::Stop& stop, const QString& folder);
    // The system's `error` on writing or removing an entry of the opened folder `folder`, which the words
    // before name `named` (the path given to TrustedFolder::open).
    static PlaceRemedy forEntryOf(const TrustedFolder& folder, const QString& named, int error);
};

} // namespace tavirel
