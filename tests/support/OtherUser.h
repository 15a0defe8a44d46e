#pragma once


#include <functional>
#include <optional>
#include <vector>

#include <grp.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavirel::test {

// Two people on one computer, played by a test that runs as root through user IDs no account has.
constexpr uid_t settingsOwner = 60001;
constexpr uid_t otherPerson = 60002;

// Starts `work` in a child process that runs as `user` (its group the same number, plus `groups`) and
// ends with what `work` answers. Only root can start it; the child's output goes where this test's does.
inline pid_t startAsUser(uid_t user, const std::vector<gid_t>& groups, const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0)
        ::_exit(125);
    ::_exit(work());
}

// Runs `work` as `user` and answers its exit status (-1 where it did not end by itself).
inline int runAsUser(uid_t user, const std::vector<gid_t>& groups, const std::function<int()>& work)
{
    const pid_t child = startAsUser(user, groups, work);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A group that lists a member: a group other people are in.
inline std::optional<gid_t> groupWithMembers()
{
    ::setgrent();
    std::optional<gid_t> found;
    while (const struct group* entry = ::getgrent())
        if (entry->gr_mem && entry->gr_mem[0] && entry->gr_gid != 0) {
            found = entry->gr_gid;
            break;
        }
    ::endgrent();
    return found;
}

} // namespace tavirel::test
