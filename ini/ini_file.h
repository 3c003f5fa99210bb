#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace ostrel {

// Decimal, or hexadecimal with a leading "0x" (the 32-bit pattern: 0xFFFFFFFF is -1); nothing
// for anything else, a number beyond int included.
std::optional<int> ParseIniInteger(const QString& text);

// Settings in a private-profile file: sections of "key=value" lines.
class TCustomIniFile {
public:
    virtual ~TCustomIniFile() = default;

    virtual QString ReadString(const QString& section, const QString& key,
                               const QString& defaultValue) const = 0;
    // Whether the section holds the key, also with an empty value.
    bool ValueExists(const QString& section, const QString& key) const;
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
// objects on one file always see each other's writes. A file that cannot be read, or is no
// regular file, reads as empty here; a write refuses it. A link at the name is followed.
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

// What a read makes of a file that is not there.
enum class TMissingIniFile {
    Empty,   // a first run: every key has its default
    Refused, // an error, as an unreadable file is
};

// The file as read once, for reading many keys with one read. A write goes to the file as
// TIniFile's does, and is seen by the reads after it.
class TIniFileSnapshot final : public TCustomIniFile {
public:
    // A file that is there but cannot be read, or is no regular file (a pipe, a device, a
    // folder), raises EIniFileException "Не удаётся прочитать файл настроек <path>" with the
    // system's reason on a second line; so does a missing one when `missing` refuses it.
    explicit TIniFileSnapshot(QString fileName, TMissingIniFile missing = TMissingIniFile::Empty);

    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const override;
    void WriteString(const QString& section, const QString& key, const QString& value) override;
    QString FileName() const override { return FFile.FileName(); }

private:
    TIniFile FFile;
    std::shared_ptr<const IniText> FText;
};

} // namespace ostrel
