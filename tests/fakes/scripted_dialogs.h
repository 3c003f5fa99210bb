/*
 * Stands in for the user and the desktop: a test queues answers, runs the code that asks, then
 * reads back what was asked. File names and folders are drawn from separate queues, so answers go
 * by order within one kind of question. Message boxes and errors return at once and leave only
 * their text.
 */
#pragma once

#include "desktop/shell_open.h"
#include "desktop/user_dialogs.h"

#include <QStringList>

#include <deque>

namespace ostrel::test {

// Answers the program's questions with what the test queued, and keeps what was asked.
class ScriptedDialogs final : public UserDialogs {
public:
    std::optional<QString> SaveFileName(QWidget*, const QString& suggested, const QString& filter,
                                        const QString& defaultSuffix) override {
        SuggestedNames << suggested;
        // Names pile up over the calls, while filter and suffix are those of the latest call
        // alone.
        LastFilter = filter;
        LastSuffix = defaultSuffix;
        return Next(SaveAnswers);
    }
    std::optional<QString> SelectDirectory(QWidget*, const QString& caption) override {
        FolderCaptions << caption;
        return Next(FolderAnswers);
    }
    void MessageBox(QWidget*, const QString& title, const QString& text) override {
        Messages << title + u'|' + text;
    }
    void ShowError(QWidget*, const QString& text) override { Errors << text; }

    std::deque<std::optional<QString>> SaveAnswers;   // nothing queued: cancelled
    std::deque<std::optional<QString>> FolderAnswers; // nothing queued: cancelled
    QStringList SuggestedNames;
    QString LastFilter;
    QString LastSuffix;
    QStringList FolderCaptions;
    QStringList Messages; // "title|text"
    QStringList Errors;

private:
    // Takes the front answer out, so each serves one question; a queued nullopt and an empty queue
    // look the same to the caller.
    static std::optional<QString> Next(std::deque<std::optional<QString>>& answers) {
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer.swap(answers.front());
            answers.pop_front();
        }
        return answer;
    }
};

class RecordingShellOpen final : public ShellOpen {
public:
    bool Open(const QUrl& url) override {
        Opened << url.toString();
        return true;
    }
    QStringList Opened;
};

} // namespace ostrel::test
