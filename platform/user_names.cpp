/*
 * Looks up users and groups by number in the system's databases through the re-entrant calls
 * getpwuid_r and getgrgid_r. Both finders share one growing-buffer loop and copy what they need
 * into Qt types before that buffer goes away. A failed look-up and a missing entry both come back
 * as nothing, which UserName turns into the number as text.
 */
#include "user_names.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <vector>

namespace ostrel {
namespace {

// Runs a `get…_r` look-up, growing `buffer`, which the entry's strings point into, while the
// look-up finds it too small (up to a mebibyte).
template <typename Entry, typename LookUp>
std::optional<Entry> LookUpEntry(std::vector<char>& buffer, LookUp lookUp) {
    buffer.resize(1024);
    for (;;) {
        Entry entry{};
        Entry* found = nullptr;
        const int error = lookUp(&entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A missing entry is no error to these calls: they may return 0 and leave `found` null, so
        // both are tested. ERANGE at the full size ends here too.
        if (error != 0 || !found)
            return std::nullopt;
        return entry;
    }
}

} // namespace

std::optional<UserEntry> FindUser(uid_t uid) {
    std::vector<char> buffer;
    const std::optional<passwd> entry =
        LookUpEntry<passwd>(buffer, [uid](passwd* found, char* text, size_t size, passwd** result) {
            return ::getpwuid_r(uid, found, text, size, result);
        });
    if (!entry)
        return std::nullopt;
    // The conversion copies the name while `buffer` still lives; pw_name would dangle after the
    // return.
    return UserEntry{QString::fromLocal8Bit(entry->pw_name), entry->pw_gid};
}

QString UserName(uid_t uid) {
    const std::optional<UserEntry> user = FindUser(uid);
    return user ? user->Name : QString::number(uid);
}

std::optional<QString> FindGroupName(gid_t gid) {
    std::vector<char> buffer;
    const std::optional<group> entry =
        LookUpEntry<group>(buffer, [gid](group* found, char* text, size_t size, group** result) {
            return ::getgrgid_r(gid, found, text, size, result);
        });
    if (!entry)
        return std::nullopt;
    return QString::fromLocal8Bit(entry->gr_name);
}

} // namespace ostrel
