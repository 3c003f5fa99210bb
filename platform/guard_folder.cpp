#include "guard_folder.h"

#include "errors/exception.h"
#include "platform/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

namespace {

constexpr mode_t PrivateMode = 0700;

struct GuardTexts {
    Q_DECLARE_TR_FUNCTIONS(SingleInstance)
};

// Empty when `status` is a folder of ours that only we may enter; else why not.
QString UnfitReason(const QString& path, const struct stat& status) {
    if (S_ISLNK(status.st_mode))
        return GuardTexts::tr("\"%1\" — ссылка").arg(path);
    if (!S_ISDIR(status.st_mode))
        return GuardTexts::tr("\"%1\" — не папка").arg(path);
    if (status.st_uid != ::geteuid())
        return GuardTexts::tr("папка \"%1\" принадлежит другому пользователю (uid %2)")
            .arg(path)
            .arg(status.st_uid);
    if ((status.st_mode & 07777) != PrivateMode)
        return GuardTexts::tr("у папки \"%1\" права %2, а нужны 0700")
            .arg(path, QString::number(status.st_mode & 07777, 8).rightJustified(4, u'0'));
    return {};
}

QString StatFailure(const QString& path, int error) {
    return GuardTexts::tr("папка \"%1\" недоступна: %2").arg(path, SystemErrorText(error));
}

// Empty when the folder at `path` is fit, as lstat sees it.
QString CheckFolder(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return StatFailure(path, errno);
    return UnfitReason(path, status);
}

// Our own folder, made if missing; one of ours with a wider mode is closed again. Checked on
// the open folder itself, so nothing can be swapped in between.
QString MakeOwnFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::mkdir(name.constData(), PrivateMode) != 0 && errno != EEXIST)
        return StatFailure(path, errno);
    const FileHandle folder(
        ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.IsOpen()) {
        const int error = errno;
        // A link or a file at the name says so; anything else its error.
        const QString reason = CheckFolder(path);
        return reason.isEmpty() ? StatFailure(path, error) : reason;
    }
    struct stat status {};
    if (::fstat(folder.Descriptor(), &status) != 0)
        return StatFailure(path, errno);
    if (status.st_uid == ::geteuid() && (status.st_mode & 07777) != PrivateMode &&
        ::fchmod(folder.Descriptor(), PrivateMode) == 0)
        status.st_mode = (status.st_mode & ~mode_t(07777)) | PrivateMode;
    return UnfitReason(path, status);
}

} // namespace

GuardFolder ChooseGuardFolder(const QString& runtimeFolder, const QString& ownFolder) {
    const QString runtimeReason = runtimeFolder.isEmpty()
                                      ? GuardTexts::tr("XDG_RUNTIME_DIR не задана")
                                      : CheckFolder(runtimeFolder);
    if (runtimeReason.isEmpty())
        return {runtimeFolder, {}};
    const QString ownReason = ownFolder.isEmpty()
                                  ? GuardTexts::tr("нет папки пользователя для блокировки")
                                  : MakeOwnFolder(ownFolder);
    if (ownReason.isEmpty())
        return {ownFolder, {}};
    return {{},
            GuardTexts::tr("нет своей папки для блокировки: %1; %2").arg(runtimeReason, ownReason)};
}

GuardFolder PrivateRuntimeFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return ChooseGuardFolder(QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")),
                             cache.isEmpty() ? QString() : cache + QStringLiteral("/ostrel"));
}

} // namespace ostrel
