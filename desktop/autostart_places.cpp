/*
 * Turns autostart settings into files under two configuration roots, one for the user and one for
 * the system. A Run value becomes a unit file plus a link that enables it, and a shortcut becomes
 * one desktop entry. Writing makes missing folders first and replaces files whole; removal checks
 * the name or the folder before it unlinks. WriteRunValue and LoadShortcut throw on failure, while
 * the other operations answer with a bool.
 */
#include "autostart_places.h"

#include "desktop/systemd_unit.h"
#include "errors/exception.h"
#include "platform/files.h"
#include "platform/user_folders.h"
#include "platform/whole_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace ostrel {

namespace {

constexpr char DesktopExtension[] = ".desktop";

// The unit of a Run value; empty for a name that could reach outside the unit folder.
QString UnitFileName(const QString& name) {
    // No '/' or '.' gets through, so "../x" gives an empty string while "Ostrel" gives
    // "ostrel.service". Names that differ only in case share one unit.
    const bool plain = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == u'_' || c == u'-';
    });
    return plain ? name.toLower() + QStringLiteral(".service") : QString();
}

bool RemoveEntry(const QString& path) {
    // Never a folder: unlink removes files and links only, and a link, not what it names.
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

// Written whole, so that neither a crash nor a full disk leaves half an entry.
bool WriteWhole(const QString& path, const QByteArray& text) {
    // A symbolic link at the name is replaced, not what it points to.
    if (QFileInfo(path).isSymLink() && !RemoveEntry(path))
        return false;
    return ReplaceFile(path, text, {}).Ok();
}

bool ReplaceLink(const QString& link, const QString& target) {
    const QByteArray path = QFile::encodeName(link);
    // symlink fails on a name already taken, so the old link goes first; ENOENT only means there
    // was none.
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return false;
    return ::symlink(QFile::encodeName(target).constData(), path.constData()) == 0;
}

} // namespace

// Cleaned here so that DeleteShortcut can compare folders as plain strings.
AutoStartPlaces::AutoStartPlaces(const QString& userConfig, const QString& systemConfig)
    : FUserConfig(QDir::cleanPath(userConfig)), FSystemConfig(QDir::cleanPath(systemConfig)) {}

AutoStartPlaces AutoStartPlaces::ForThisUser() {
    return {UserConfigFolder(), QStringLiteral("/etc")};
}

QString AutoStartPlaces::Root(AutoStartScope scope) const {
    return scope == AutoStartScope::AllUsers ? FSystemConfig : FUserConfig;
}

QString AutoStartPlaces::StartupFolder(AutoStartScope scope) const {
    return Root(scope) + (scope == AutoStartScope::AllUsers ? QStringLiteral("/xdg/autostart")
                                                            : QStringLiteral("/autostart"));
}

QString AutoStartPlaces::UnitFolder(AutoStartScope scope) const {
    return Root(scope) + QStringLiteral("/systemd/user");
}

bool AutoStartPlaces::MayWrite(const QString& folder) const {
    QString existing = QDir::cleanPath(folder);
    // Climbs to the nearest part that exists: with only /home/u/.config there,
    // /home/u/.config/systemd/user takes two steps. exists() follows links, so a dangling link
    // looks missing; the second test stops at it, and the answer is then false because it is no
    // folder.
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink()) {
        const QString parent = QFileInfo(existing).path();
        // The root is its own parent; without this test the climb might not end.
        if (parent == existing)
            return false;
        existing = parent;
    }
    // A file where a folder should be can never hold one.
    return QFileInfo(existing).isDir() &&
           ::access(QFile::encodeName(existing).constData(), W_OK | X_OK) == 0;
}

bool AutoStartPlaces::OpenRunKey(AutoStartScope scope) const {
    return MayWrite(UnitFolder(scope));
}

void AutoStartPlaces::WriteRunValue(AutoStartScope scope, const QString& name,
                                    const QString& program, const QStringList& arguments) {
    const QString unit = UnitFileName(name);
    // Name and command line are worked out before the disk is touched, so a bad one leaves no
    // folder or file behind.
    const std::optional<QString> execStart = SystemdExecStart(program, arguments);
    const QString folder = UnitFolder(scope);
    // The link sits one folder below the unit, hence its relative target "../" plus the unit's
    // name.
    const QString wants = folder + u'/' + QString::fromLatin1(GraphicalSessionWants);
    // The unit before its link, so that the link never names a missing unit.
    const bool written =
        !unit.isEmpty() && execStart && QDir().mkpath(wants) &&
        WriteWhole(folder + u'/' + unit, GraphicalSessionUnitText(name, *execStart)) &&
        ReplaceLink(wants + u'/' + unit, QStringLiteral("../") + unit);
    if (!written)
        throw AutostartError(
            QCoreApplication::translate("AutoStartPlaces", "Не удалось записать данные для '%1'")
                .arg(name));
}

bool AutoStartPlaces::DeleteRunValue(AutoStartScope scope, const QString& name) {
    const QString unit = UnitFileName(name);
    if (unit.isEmpty())
        return false;
    const QString folder = UnitFolder(scope);
    // The link goes before the unit, so an interruption leaves a unit that is not enabled rather
    // than a link to nothing. Both results are kept in variables because joining the calls with ||
    // would skip the second once the first succeeded.
    const bool link =
        RemoveEntry(folder + u'/' + QString::fromLatin1(GraphicalSessionWants) + u'/' + unit);
    const bool file = RemoveEntry(folder + u'/' + unit);
    return link || file;
}

bool AutoStartPlaces::SaveShortcut(const QString& path, const ShortcutFields& fields) {
    const QFileInfo file(path);
    // The shown name is the file name without its last extension: "a.b.desktop" gives "a.b".
    return QDir().mkpath(file.absolutePath()) &&
           WriteWhole(path, DesktopEntryText(file.completeBaseName(), fields));
}

QByteArray AutoStartPlaces::LoadShortcut(const QString& path) const {
    FileHandle file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen())
        throw ShortcutLoadError(SystemErrorText(errno));
    QByteArray text;
    char buffer[4096];
    for (;;) {
        // A read may return less than asked, so only 0 marks the end, and one interrupted by a
        // signal is tried again. A folder can be opened read-only, but reading it fails and throws
        // below.
        const ssize_t count = ::read(file.Descriptor(), buffer, sizeof buffer);
        if (count > 0)
            text.append(buffer, count);
        else if (count == 0)
            return text;
        else if (errno != EINTR)
            throw ShortcutLoadError(SystemErrorText(errno));
    }
}

bool AutoStartPlaces::DeleteShortcut(const QString& path) {
    const QFileInfo file(path);
    // Made absolute and cleaned, so a path with ".." in it is judged by where it leads in text. A
    // file in a subfolder of a Startup folder does not match.
    const QString folder = QDir::cleanPath(file.absolutePath());
    const bool startup = folder == StartupFolder(AutoStartScope::AllUsers) ||
                         folder == StartupFolder(AutoStartScope::CurrentUser);
    return startup && file.fileName().endsWith(QLatin1String(DesktopExtension)) &&
           RemoveEntry(path);
}

} // namespace ostrel
