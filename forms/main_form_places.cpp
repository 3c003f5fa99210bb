// The log folder and the day's log, opened in the desktop's own programs.
#include "main_form.h"

#include "desktop/shell_open.h"
#include "engine/engine.h"
#include "platform/files.h"

#include <QFileInfo>
#include <QUrl>

namespace ostrel {

QString TfrmMain::DayLogFileName() const {
    // The open log's name; before the first start, the one today's start would take.
    const QString open = FEngine.GetLogFileName();
    return open.isEmpty() ? FEngine.BuildLogName() + QStringLiteral(".log") : open;
}

void TfrmMain::pmiOpenFolderClick() {
    const QString folder = QFileInfo(DayLogFileName()).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        ShowError(tr("Папка log-файлов \"%1\" ещё не создана: она появится при "
                     "старте записи.")
                      .arg(VisibleFileName(folder)));
        return;
    }
    OpenPlace(folder);
}

void TfrmMain::pmiOpenLogClick() {
    const QString log = DayLogFileName();
    if (!QFileInfo(log).isFile()) {
        ShowError(tr("Log-файла за сегодня \"%1\" ещё нет: он появится при старте "
                     "записи.")
                      .arg(VisibleFileName(log)));
        return;
    }
    OpenPlace(log);
}

void TfrmMain::OpenPlace(const QString& path) {
    if (!FServices.Shell->Open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()))) {
        ShowError(tr("Не удаётся открыть \"%1\": в системе нет программы для "
                     "него.")
                      .arg(VisibleFileName(path)));
    }
}

} // namespace ostrel
