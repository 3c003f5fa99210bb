#pragma once

namespace ostrel {

// Qt's own warnings go to standard error marked "Ostrel: Qt: ", so that the journal and the
// tests can tell them from the program's reports.
void InstallQtMessageHandler();

} // namespace ostrel
