#pragma once

#include <QByteArray>
#include <QString>

namespace ostrel::test {

// The master side of a pseudo-terminal; its slave stands in for a serial port.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool IsOpen() const { return FMaster != -1; }
    QString SlavePath() const { return FSlavePath; }
    // For reading the line settings the slave side was given.
    int MasterDescriptor() const { return FMaster; }

    // Writes everything, waiting while the terminal's queue is full.
    bool Write(const QByteArray& bytes);
    // Whether a program has the slave side open.
    bool SlaveOpen() const;
    // What the slave side sent, waiting up to `timeoutMs` for the first byte.
    QByteArray Read(int timeoutMs);
    // As when the device goes away: the slave side then reads an error.
    void Close();

private:
    int FMaster = -1;
    QString FSlavePath;
};

} // namespace ostrel::test
