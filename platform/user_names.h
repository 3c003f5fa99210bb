#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

namespace ostrel {

// A user as the user database knows it.
struct UserEntry {
    QString Name;
    gid_t Group = 0; // the user's primary group
};

std::optional<UserEntry> FindUser(uid_t uid);
// The user's name, or the number when the database has no name for it.
QString UserName(uid_t uid);

// The group's name, as the group database knows it.
std::optional<QString> FindGroupName(gid_t gid);

} // namespace ostrel
