#pragma once

#include "engine/engine_view.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace ostrel::test {

// Records what the engine shows; the memo holds lines as bytes.
class FakeEngineView final : public EngineView {
public:
    void ShowStateText(const QString& text) override {
        StateText = text;
        ++StateShown;
    }
    void ShowLogFileName(const QString& name) override { LogFileName = name; }
    void ShowPauseResume(const TPauseResumeLook& look) override { Look = look; }
    void SetTrayHint(const QString& hint) override { TrayHint = hint; }
    void SetTrayIconIndex(int index) override { TrayIcon = index; }

    void AddMemoLine(const QByteArray& line) override {
        Memo.push_back(line);
        if (OnMemoLine)
            OnMemoLine();
    }
    void ContinueMemoLine(const QByteArray& rest) override {
        if (Memo.empty())
            Memo.emplace_back();
        Memo.back() += rest;
        if (OnMemoLine)
            OnMemoLine();
    }
    QByteArray MemoText() const override {
        QByteArray text;
        for (const QByteArray& line : Memo)
            text += line + "\r\n";
        return text;
    }
    void ClearMemo() override {
        Memo.clear();
        ++MemoCleared;
    }
    bool DoubleLogEnabled() const override { return DoubleLog; }
    void ShowLogWriteFailure(const QString& message) override { WriteFailure = message; }
    void ShowDroppedBytes(std::int64_t count) override { Dropped = count; }
    void ReportError(const QString& text) override { Errors.push_back(text); }

    QString StateText;
    int StateShown = 0;
    QString LogFileName;
    TPauseResumeLook Look{};
    QString TrayHint;
    int TrayIcon = -1;
    std::vector<QByteArray> Memo;
    int MemoCleared = 0;
    bool DoubleLog = true;
    QString WriteFailure;
    std::int64_t Dropped = 0;
    std::vector<QString> Errors;
    std::function<void()> OnMemoLine;
};

} // namespace ostrel::test
