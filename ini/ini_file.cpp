#include "ini_file.h"

#include "errors/exception.h"
#include "platform/file_steps.h"
#include "platform/files.h"
#include "platform/whole_file.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

enum class LineKind { Blank, Comment, Section, Key, Other };

// One line of the file body (the bytes after any BOM), kept as offsets so that a write can
// copy every untouched line byte-for-byte.
struct IniLine {
    qsizetype Start = 0;
    qsizetype ContentEnd = 0; // where the line end begins
    qsizetype End = 0;        // after the line end
    LineKind Kind = LineKind::Other;
    bool Named = false; // a section header closed by ']'
    QString Name;
    QString Value;
};

struct IniText {
    QByteArray Bom;
    QByteArray Body;
    std::vector<IniLine> Lines;
};

namespace {

// First section with that name, and the line after its last line.
struct SectionRange {
    std::size_t Header = 0;
    std::size_t End = 0;
};

QString Unquote(const QString& value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

void Classify(IniLine& line, const QByteArray& body) {
    const QString text =
        QString::fromUtf8(body.constData() + line.Start, line.ContentEnd - line.Start).trimmed();
    if (text.isEmpty()) {
        line.Kind = LineKind::Blank;
    } else if (text.front() == u';' || text.front() == u'#') {
        line.Kind = LineKind::Comment;
    } else if (text.front() == u'[') {
        // A header without ']' still ends the section before it, but names none: keys under
        // it cannot be attributed to any section with confidence.
        line.Kind = LineKind::Section;
        const qsizetype close = text.indexOf(u']');
        if (close > 0) {
            line.Named = true;
            line.Name = text.mid(1, close - 1).trimmed();
        }
    } else if (const qsizetype equals = text.indexOf(u'='); equals >= 0) {
        line.Kind = LineKind::Key;
        line.Name = text.left(equals).trimmed();
        line.Value = Unquote(text.mid(equals + 1).trimmed());
    }
}

IniText Parse(QByteArray content) {
    IniText ini;
    if (content.startsWith("\xEF\xBB\xBF")) {
        ini.Bom = content.left(3);
        content.remove(0, 3);
    }
    ini.Body = std::move(content);

    const QByteArray& body = ini.Body;
    const qsizetype size = body.size();
    qsizetype pos = 0;
    while (pos < size) {
        IniLine line;
        line.Start = pos;
        while (pos < size && body[pos] != '\n' && body[pos] != '\r')
            ++pos;
        line.ContentEnd = pos;
        if (pos < size && body[pos] == '\r')
            ++pos;
        if (pos < size && body[pos] == '\n')
            ++pos;
        line.End = pos;
        Classify(line, body);
        ini.Lines.push_back(std::move(line));
    }
    return ini;
}

QString NotARegularFile(const struct stat& info) {
    return S_ISDIR(info.st_mode) ? FileFailure(EISDIR).Reason
                                 : FileFailure(EINVAL, "Not a regular file").Reason;
}

// What a read of the whole file found.
struct FileContent {
    QByteArray Bytes;
    int Missing = 0; // ENOENT, or ENOTDIR under a name that is no folder: there is no file
    QString Failure; // why a file that is there could not be read; empty when it was read
};

int MissingError(int error) {
    return error == ENOENT || error == ENOTDIR ? error : 0;
}

FileContent Read(const QString& fileName) {
    FileContent content;
    const std::optional<QByteArray> name = SystemFileName(fileName);
    if (!name) {
        content.Failure = FileFailure(EINVAL, "Name contains a control character").Reason;
        return content;
    }
    // Looked at before the open, through any link (administrators link /etc files): a device
    // at the name is never opened, a pipe never waited on.
    struct stat info {};
    if (::stat(name->constData(), &info) != 0) {
        content.Missing = MissingError(errno);
        if (content.Missing == 0)
            content.Failure = FileFailure(errno).Reason;
        return content;
    }
    if (!S_ISREG(info.st_mode)) {
        content.Failure = NotARegularFile(info);
        return content;
    }
    // Without blocking, and checked again once open, should the name have become a pipe.
    const FileHandle file(::open(name->constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    const int error = !file.IsOpen() || ::fstat(file.Descriptor(), &info) != 0 ? errno : 0;
    if (error != 0) {
        content.Missing = MissingError(error);
        if (content.Missing == 0)
            content.Failure = FileFailure(error).Reason;
        return content;
    }
    if (!S_ISREG(info.st_mode)) {
        content.Failure = NotARegularFile(info);
        return content;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.Descriptor(), buffer, sizeof buffer);
        if (count == 0)
            return content;
        if (count > 0) {
            content.Bytes.append(buffer, count);
        } else if (errno != EINTR) {
            content.Failure = FileFailure(errno).Reason;
            content.Bytes.clear();
            return content;
        }
    }
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<SectionRange> FindSection(const IniText& ini, const QString& section) {
    const std::size_t count = ini.Lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        const IniLine& line = ini.Lines[i];
        if (line.Kind == LineKind::Section && line.Named && SameName(line.Name, section)) {
            std::size_t end = i + 1;
            while (end < count && ini.Lines[end].Kind != LineKind::Section)
                ++end;
            return SectionRange{i, end};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const IniText& ini, const SectionRange& range,
                                   const QString& key) {
    for (std::size_t i = range.Header + 1; i < range.End; ++i) {
        const IniLine& line = ini.Lines[i];
        if (line.Kind == LineKind::Key && SameName(line.Name, key))
            return i;
    }
    return std::nullopt;
}

QByteArray LineEnd(const IniText& ini) {
    for (const IniLine& line : ini.Lines) {
        if (line.End > line.ContentEnd)
            return ini.Body.mid(line.ContentEnd, line.End - line.ContentEnd);
    }
    return "\n";
}

bool ValidName(const QString& name, bool isKey) {
    if (name.isEmpty() || name.contains(u'=') || name.contains(u']') || name.contains(u'\r') ||
        name.contains(u'\n'))
        return false;
    // Such a key would be read back as a comment or a section header.
    return !isKey || (name.front() != u';' && name.front() != u'#' && name.front() != u'[');
}

QByteArray EncodeValue(QString value) {
    // A line break would end the key line and turn the rest of the value into lines of
    // its own, so each one becomes a space.
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    // The reader trims and unquotes; quoting such values makes them read back unchanged.
    const bool needsQuotes = value != value.trimmed() || Unquote(value) != value;
    if (needsQuotes)
        value.prepend(u'"').append(u'"');
    return value.toUtf8();
}

// The key line with the value replaced, keeping the key's spelling and the spacing before
// the value.
QByteArray ReplaceValue(const QByteArray& line, const QByteArray& value) {
    qsizetype valueStart = line.indexOf('=') + 1;
    while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t'))
        ++valueStart;
    return line.left(valueStart) + value;
}

QByteArray WithValue(const IniText& ini, const QString& section, const QString& key,
                     const QByteArray& value) {
    QByteArray body = ini.Body;
    const QByteArray lineEnd = LineEnd(ini);
    const QByteArray keyLine = key.toUtf8() + '=' + value;

    const std::optional<SectionRange> range = FindSection(ini, section);
    if (!range) {
        if (!body.isEmpty() && !body.endsWith('\n') && !body.endsWith('\r'))
            body += lineEnd;
        body += '[' + section.toUtf8() + ']' + lineEnd + keyLine + lineEnd;
        return ini.Bom + body;
    }

    if (const std::optional<std::size_t> found = FindKey(ini, *range, key)) {
        const IniLine& line = ini.Lines[*found];
        const qsizetype length = line.ContentEnd - line.Start;
        body.replace(line.Start, length, ReplaceValue(body.mid(line.Start, length), value));
        return ini.Bom + body;
    }

    std::size_t after = range->Header;
    for (std::size_t i = range->Header + 1; i < range->End; ++i) {
        if (ini.Lines[i].Kind == LineKind::Key)
            after = i;
    }
    const IniLine& line = ini.Lines[after];
    // The last line of a file without a final line end stays without one.
    const bool hasLineEnd = line.End > line.ContentEnd;
    body.insert(line.End, hasLineEnd ? keyLine + lineEnd : lineEnd + keyLine);
    return ini.Bom + body;
}

[[noreturn]] void RaiseWriteError(const QString& fileName, const QString& reason = {}) {
    QString message = QCoreApplication::translate("IniFile", "Не удаётся записать в %1")
                          .arg(VisibleFileName(fileName));
    if (!reason.isEmpty())
        message += u'\n' + reason;
    throw EIniFileException(message);
}

[[noreturn]] void RaiseReadError(const QString& fileName, const QString& reason) {
    throw EIniFileException(
        QCoreApplication::translate("IniFile", "Не удаётся прочитать файл настроек %1")
            .arg(VisibleFileName(fileName)) +
        u'\n' + reason);
}

QString ValueIn(const IniText& ini, const QString& section, const QString& key,
                const QString& defaultValue) {
    const std::optional<SectionRange> range = FindSection(ini, section.trimmed());
    if (!range)
        return defaultValue;
    const std::optional<std::size_t> found = FindKey(ini, *range, key.trimmed());
    return found ? ini.Lines[*found].Value : defaultValue;
}

} // namespace

std::optional<int> ParseIniInteger(const QString& text) {
    const bool hex = text.startsWith(u"0x", Qt::CaseInsensitive);
    const bool negative = !hex && text.startsWith(u'-');
    const qsizetype first = hex ? 2 : (negative ? 1 : 0);
    if (first >= text.size())
        return std::nullopt;

    const std::uint64_t limit =
        hex ? 0xFFFFFFFFu : (negative ? std::uint64_t{1} << 31 : std::uint64_t{0x7FFFFFFF});
    std::uint64_t value = 0;
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        if (value > limit)
            return std::nullopt;
    }
    // Hexadecimal gives the 32-bit pattern, so 0xFFFFFFFF is -1.
    if (hex)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return static_cast<int>(negative ? -static_cast<std::int64_t>(value)
                                     : static_cast<std::int64_t>(value));
}

bool TCustomIniFile::ValueExists(const QString& section, const QString& key) const {
    // A value never holds a line break: only a missing key gives this default back.
    const QString missing = QStringLiteral("\n");
    return ReadString(section, key, missing) != missing;
}

int TCustomIniFile::ReadInteger(const QString& section, const QString& key,
                                int defaultValue) const {
    return ParseIniInteger(ReadString(section, key, QString())).value_or(defaultValue);
}

bool TCustomIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TCustomIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName)) {}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
    return ValueIn(Parse(Read(FFileName).Bytes), section, key, defaultValue);
}

TIniFileSnapshot::TIniFileSnapshot(QString fileName, TMissingIniFile missing)
    : FFile(std::move(fileName)) {
    FileContent content = Read(FFile.FileName());
    if (!content.Failure.isEmpty())
        RaiseReadError(FFile.FileName(), content.Failure);
    if (content.Missing != 0 && missing == TMissingIniFile::Refused)
        RaiseReadError(FFile.FileName(), SystemErrorText(content.Missing));
    FText = std::make_shared<const IniText>(Parse(std::move(content.Bytes)));
}

QString TIniFileSnapshot::ReadString(const QString& section, const QString& key,
                                     const QString& defaultValue) const {
    return ValueIn(*FText, section, key, defaultValue);
}

void TIniFileSnapshot::WriteString(const QString& section, const QString& key,
                                   const QString& value) {
    FFile.WriteString(section, key, value);
    FText = std::make_shared<const IniText>(Parse(Read(FFile.FileName()).Bytes));
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    if (!ValidName(sectionName, false) || !ValidName(keyName, true))
        RaiseWriteError(FFileName);

    // Rewriting a file that exists but could not be read would throw its content away.
    FileContent stored = Read(FFileName);
    if (!stored.Failure.isEmpty())
        RaiseWriteError(FFileName, stored.Failure);
    const IniText ini = Parse(std::move(stored.Bytes));

    const QByteArray content = WithValue(ini, sectionName, keyName, EncodeValue(value));
    // A link to the file is the user's choice (a dotfile kept elsewhere): its target is
    // rewritten.
    const ReplaceResult written = ReplaceFile(FFileName, content, {LinkAtName::Follow, 0666});
    if (!written.Ok())
        RaiseWriteError(FFileName, written.Reason);
}

} // namespace ostrel
