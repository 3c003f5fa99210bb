#pragma once

#include <QtGlobal>

namespace ostrel {

inline constexpr char AppName[] = "Ostrel";
inline constexpr char AppTitle[] = "Ostrel";
inline constexpr char AppVersion[] = "1.1";

// The maker's home page (scheme and host; the page lies at HomePagePath) and mail address.
// Empty: the status bar still shows their pictures and hints, and a press does nothing.
inline constexpr char HomePageSite[] = "";
inline constexpr char HomePagePath[] = "/Programs/programs.html";
inline constexpr char MailAddress[] = "";
// Shown through the window's translation.
inline constexpr char AboutCredit[] = QT_TRANSLATE_NOOP(
    "ostrel::TfrmMain", "Ostrel: запись данных последовательного порта в log-файлы");

} // namespace ostrel
