#pragma once

#include <QString>

#include <memory>

namespace ostrel {

// Settings in a private-profile file: sections of "key=value" lines.
class TCustomIniFile {
public:
    virtual ~TCustomIniFile() = default;

    virtual QString ReadString(const QString& section, const QString& key,
                               const QString& defaultValue) const = 0;
    // Decimal, or hexadecimal with a leading "0x"; anything else gives the default.
    virtual int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // Read as an integer; any non-zero value is true.
    virtual bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // Each write raises EIniFileException "Не удаётся записать в <path>" when it fails, with the
    // system's reason on a second line where there is one; the file then stays as it was.
    virtual void WriteString(const QString& section, const QString& key, const QString& value) = 0;
    virtual void WriteInteger(const QString& section, const QString& key, int value);
    virtual void WriteBool(const QString& section, const QString& key, bool value);

    virtual QString FileName() const = 0;
};

// The file itself, read and rewritten on every call: no object caches it, so several
// objects on one file always see each other's writes.
class TIniFile final : public TCustomIniFile {
public:
    explicit TIniFile(QString fileName);

    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const override;
    void WriteString(const QString& section, const QString& key, const QString& value) override;
    QString FileName() const override { return FFileName; }

private:
    QString FFileName;
};

struct IniText;

// The file as read once, for reading many keys with one read. A write goes to the file as
// TIniFile's does, and is seen by the reads after it.
class TIniFileSnapshot final : public TCustomIniFile {
public:
    explicit TIniFileSnapshot(QString fileName);

    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const override;
    void WriteString(const QString& section, const QString& key, const QString& value) override;
    QString FileName() const override { return FFile.FileName(); }

private:
    TIniFile FFile;
    std::shared_ptr<const IniText> FText;
};

} // namespace ostrel
