#pragma once

namespace ostrel {

inline constexpr char AppName[] = "Ostrel";
inline constexpr char AppTitle[] = "Ostrel";
inline constexpr char AppVersion[] = "1.1";

// The maker's home page (scheme and host; the page lies at HomePagePath) and mail address.
// Empty: the status bar still shows their pictures and hints, and a press does nothing.
inline constexpr char HomePageSite[] = "";
inline constexpr char HomePagePath[] = "/Programs/programs.html";
inline constexpr char MailAddress[] = "";
inline constexpr char AboutCredit[] = "Ostrel: запись данных последовательного порта в log-файлы";

} // namespace ostrel
