#include "user_names.h"

#include <cerrno>
#include <pwd.h>
#include <vector>

namespace ostrel {

std::optional<UserEntry> FindUser(uid_t uid) {
    std::vector<char> buffer(1024);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found)
            return std::nullopt;
        return UserEntry{QString::fromLocal8Bit(entry.pw_name), entry.pw_gid};
    }
}

QString UserName(uid_t uid) {
    const std::optional<UserEntry> user = FindUser(uid);
    return user ? user->Name : QString::number(uid);
}

} // namespace ostrel
