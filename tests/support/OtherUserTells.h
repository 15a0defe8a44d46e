#pragma once

#include "support/OtherUser.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <vector>

#include <unistd.h>

namespace tavirel::test {

// What a child run as another user said, and how it ended.
struct ToldByUser {
    int status = -1; // its exit status; -1 where it did not end by itself
    QByteArray said;
};

// Runs `work` as `user` (runAsUser), handing it a descriptor to write what it finds out to, and answers
// all it wrote with its exit status. Only root can start it. What it writes is read once it has ended,
// so it must fit in a pipe (64 KiB): a few lines.
inline ToldByUser runAsUserTelling(uid_t user, const std::vector<gid_t>& groups, const std::function<int(int told)>& work)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return { -1, "(no pipe)" };
    ToldByUser told;
    told.status = runAsUser(user, groups, [&] {
        ::close(pipe[0]);
        return work(pipe[1]);
    });
    ::close(pipe[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        told.said.append(buffer, n);
    ::close(pipe[0]);
    return told;
}

// Writes `bytes` whole to `told`; false where it could not.
inline bool tell(int told, const QByteArray& bytes)
{
    return ::write(told, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

// Runs `work` as `user` and answers what it answered, or nothing where it did not end with status 0.
inline std::optional<QByteArray> outputAsUser(uid_t user, const std::vector<gid_t>& groups, const std::function<QByteArray()>& work)
{
    const ToldByUser told = runAsUserTelling(user, groups, [&](int to) { return tell(to, work()) ? 0 : 1; });
    if (told.status != 0)
        return std::nullopt;
    return told.said;
}

} // namespace tavirel::test
