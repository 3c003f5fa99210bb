/*
 * Turns the errno of a failed port open, with the facts gathered about the device, into a
 * multi-line explanation for the user and a verdict on whether waiting may help. GroupOf sorts the
 * failure into one FailureGroup; FailureLines and AbsenceOf both work from that group, so text and
 * verdict cannot disagree. The helpers each build the lines of one kind of failure, choosing
 * advice by the facts. Callers without facts get them from ProbePort first; nothing is kept
 * between calls.
 */
#include "port_open_failure.h"

#include "errors/exception.h"

#include <QCoreApplication>
#include <QStringList>

#include <cerrno>

namespace ostrel {
namespace {

// Lends the free functions below a tr() with the context "PortOpenFailure". Translations are found
// by that context, so changing the name here loses them until the catalogues follow.
struct PortOpenTexts {
    Q_DECLARE_TR_FUNCTIONS(PortOpenFailure)
};

// The first line is the component's own message, the same in every language: users and
// scripts know it.
QString OpenFailed() {
    return QStringLiteral("Error opening com port");
}

// The trailing blank belongs to the text.
QString NotACommHandle() {
    return QStringLiteral("File handle is not a comm handle. ");
}

// The device as the user gave it, and where a link leads.
QString Where(const QString& device, const PortFacts& facts) {
    // Both values go into one arg() call, which substitutes them in a single pass, so a "%1"
    // inside a path stays as it is. A link /dev/gps to /dev/ttyUSB0 reads "/dev/gps (ссылка на
    // /dev/ttyUSB0)".
    if (facts.LinkTarget.isEmpty())
        return device;
    return PortOpenTexts::tr("%1 (ссылка на %2)").arg(device, facts.LinkTarget);
}

// An empty result is also an answer: the kind does not rule out a serial port, as with a terminal,
// a missing path or an unknown kind. IsNotASerialPort and GroupOf test for it, so giving another
// kind a text here also moves its failures to the "not a port" groups.
QString KindText(DeviceKind kind) {
    switch (kind) {
    case DeviceKind::Regular:
        return PortOpenTexts::tr("это обычный файл");
    case DeviceKind::Folder:
        return PortOpenTexts::tr("это папка");
    case DeviceKind::Pipe:
        return PortOpenTexts::tr("это канал (FIFO)");
    case DeviceKind::Socket:
        return PortOpenTexts::tr("это сокет");
    case DeviceKind::BlockDevice:
        return PortOpenTexts::tr("это блочное устройство (диск)");
    case DeviceKind::OtherCharacterDevice:
        return PortOpenTexts::tr("это устройство, но не терминал");
    default:
        return {};
    }
}

// Whether the failure says the path is no serial port: a terminal refusing a setting gives
// EINVAL as well, so that one counts only for what is known to be no terminal.
bool IsNotASerialPort(int error, DeviceKind kind) {
    // These two errors count even when the kind is unknown; only a known terminal overrides them.
    // EINVAL needs the stronger proof: on a regular file it gives true, on a terminal or an
    // unknown kind false, and the failure then ends up in Other.
    if (error == ENOTTY || error == EISDIR)
        return kind != DeviceKind::Terminal;
    if (error == EINVAL)
        return !KindText(kind).isEmpty();
    return false;
}

QStringList NotFoundLines(const QString& device, int error, const PortFacts& facts) {
    QStringList lines;
    const QString reason = SystemErrorText(error);
    // The dangling link is tested first, since its kind is Missing as well and the next branch
    // would hide where it leads. The last branch is left for a path that exists while the driver
    // reports no device, such as ENXIO on a terminal.
    if (facts.Kind == DeviceKind::Missing && !facts.LinkTarget.isEmpty())
        lines << PortOpenTexts::tr(
                     "Устройство %1 не найдено: ссылка ведёт на %2, которого нет (%3).")
                     .arg(device, facts.LinkTarget, reason);
    else if (error == ENOENT || facts.Kind == DeviceKind::Missing ||
             facts.Kind == DeviceKind::Unknown)
        lines << PortOpenTexts::tr("Устройство %1 не найдено (%2).")
                     .arg(Where(device, facts), reason);
    else
        lines << PortOpenTexts::tr("Файл устройства %1 есть, но самого устройства за ним нет (%2).")
                     .arg(Where(device, facts), reason);
    lines << PortOpenTexts::tr("Возможно, оно отключено: проверьте, что устройство подключено и "
                               "включено и что в настройках выбран нужный порт.");
    return lines;
}

QStringList PermissionLines(const QString& device, int error, const PortFacts& facts) {
    QStringList lines;
    lines << PortOpenTexts::tr("Нет доступа к устройству %1 (%2).")
                 .arg(Where(device, facts), SystemErrorText(error));
    // Without a known group there is nothing to say about owner or membership, so the general
    // advice ends the text. Everything below relies on this return before it dereferences Group.
    if (!facts.Group) {
        lines << PortOpenTexts::tr("Проверьте права на устройство и на папки на пути к нему.");
        return lines;
    }
    const DeviceGroup& group = *facts.Group;
    lines << PortOpenTexts::tr("Владелец устройства — пользователь «%1», группа — «%2», права %3.")
                 .arg(facts.Owner, group.Name, facts.Mode);
    // The order of these cases matters: each rules out advice that would not help. Joining a group
    // is suggested only when the mode does not already admit the user, the group is not root's and
    // grants reading and writing, and the user is neither in it now nor listed for it.
    if (facts.ModeAllowsUser) {
        lines << PortOpenTexts::tr(
                     "Права устройства уже разрешают пользователю «%1» чтение и запись, "
                     "но система всё равно отказала в доступе (так бывает из-за "
                     "списка доступа, параметров монтирования или политики "
                     "безопасности): обратитесь к администратору.")
                     .arg(facts.UserName);
    } else if (group.IsRoot || !group.GrantsReadWrite) {
        lines << PortOpenTexts::tr("Группа «%1» не даёт права на чтение и запись этого устройства: "
                                   "доступ к нему может дать только администратор (например, "
                                   "правилом udev).")
                     .arg(group.Name);
    } else if (group.MemberNow) {
        lines << PortOpenTexts::tr("Пользователь «%1» уже состоит в группе «%2», но система всё "
                                   "равно отказала в доступе: обратитесь к администратору.")
                     .arg(facts.UserName, group.Name);
    } else if (group.MemberListed) {
        // A process gets its groups at login, so a user added since then is listed in the database
        // while the running session still lacks the group. Only a new login brings the two
        // together.
        lines << PortOpenTexts::tr("Пользователь «%1» уже добавлен в группу «%2», но этот сеанс "
                                   "начат раньше: выйдите из системы и войдите снова.")
                     .arg(facts.UserName, group.Name);
    } else {
        // The command stays outside tr() and on a line of its own, so it reads the same in every
        // language and can be copied whole. Note that the sentence takes the group first, the
        // command too, then the user.
        lines << PortOpenTexts::tr("Работать с портом могут члены группы «%1»; пользователь «%2» в "
                                   "ней не состоит. Добавьте его в группу командой")
                     .arg(group.Name, facts.UserName)
              << QStringLiteral("    sudo usermod -aG %1 %2").arg(group.Name, facts.UserName)
              << PortOpenTexts::tr("и затем выйдите из системы и войдите снова: новая группа "
                                   "действует только с нового входа.");
    }
    return lines;
}

QString HolderText(const DeviceHolder& holder) {
    const QString program =
        holder.Program.isEmpty()
            ? PortOpenTexts::tr("программа с pid %1").arg(holder.Pid)
            : PortOpenTexts::tr("программа «%1» (pid %2)").arg(holder.Program).arg(holder.Pid);
    switch (holder.Evidence) {
    case HoldEvidence::LockFile:
        return PortOpenTexts::tr("Его заняла %1: файл блокировки %2.")
            .arg(program, holder.LockFile);
    case HoldEvidence::Flock:
        return PortOpenTexts::tr("Его заняла %1: она держит блокировку устройства.").arg(program);
    // Having the device open is the weakest evidence and names no lock; it leaves the switch for
    // the plain sentence below.
    case HoldEvidence::Open:
        break;
    }
    return PortOpenTexts::tr("Его держит открытым %1.").arg(program);
}

QStringList BusyLines(const QString& device, int error, const PortFacts& facts) {
    QStringList lines;
    // EWOULDBLOCK is the lock's word for it; the user needs the plain one.
    const int reason = error == EWOULDBLOCK ? EBUSY : error;
    lines << PortOpenTexts::tr("Устройство %1 занято другой программой (%2).")
                 .arg(Where(device, facts), SystemErrorText(reason));
    for (const DeviceHolder& holder : facts.Holders)
        lines << HolderText(holder);
    // With no holder found, the user is given a command to find one. It takes the bare `device`
    // rather than Where(), whose note about the link would break the command line.
    if (facts.Holders.empty())
        lines << PortOpenTexts::tr("Закройте программу, которая работает с этим портом (например, "
                                   "терминал или другую копию Ostrel); найти её можно командой")
              << QStringLiteral("    fuser -v %1").arg(device);
    else
        lines << PortOpenTexts::tr(
            "Закройте эту программу (или остановите службу) и начните запись "
            "снова.");
    return lines;
}

QStringList NotASerialPortLines(const QString& device, int error, const PortFacts& facts) {
    const QString kind = KindText(facts.Kind);
    QStringList lines;
    // When the kind has no text, the system's error is the only reason to give, as for ENOTTY on
    // an unknown kind. Otherwise the kind explains more than the error does.
    if (kind.isEmpty())
        lines << PortOpenTexts::tr("%1 — не последовательный порт (%2).")
                     .arg(Where(device, facts), SystemErrorText(error));
    else
        lines << PortOpenTexts::tr("%1 — не последовательный порт: %2.")
                     .arg(Where(device, facts), kind);
    lines << PortOpenTexts::tr("Укажите в настройках устройство последовательного порта, например "
                               "/dev/ttyS0, /dev/ttyUSB0 или имя из /dev/serial/by-id/.");
    return lines;
}

// The kinds of failure, each with its own explanation.
enum class FailureGroup {
    NoDevice,
    NotASerialPort,
    NotAPortFile,
    NotFound,
    Permission,
    Busy,
    Other
};

// The first match wins, so the order is part of the result. EACCES on a regular file gives
// NotAPortFile, not Permission; EBUSY on a terminal passes the kind checks and gives Busy; EINVAL
// on a terminal matches nothing and gives Other.
FailureGroup GroupOf(const QString& device, int error, const PortFacts& facts) {
    if (device.isEmpty())
        return FailureGroup::NoDevice;
    if (IsNotASerialPort(error, facts.Kind))
        return FailureGroup::NotASerialPort;
    // A file that will not open would be no port even if it did: no advice about groups
    // or other programs for it.
    if (!KindText(facts.Kind).isEmpty())
        return FailureGroup::NotAPortFile;
    if (error == ENOENT || error == ENODEV || error == ENXIO)
        return FailureGroup::NotFound;
    if (error == EACCES || error == EPERM)
        return FailureGroup::Permission;
    if (error == EBUSY || error == EWOULDBLOCK)
        return FailureGroup::Busy;
    return FailureGroup::Other;
}

// Each group's text starts with a fixed untranslated line: NotACommHandle() when the error itself
// shows that the path is no port, OpenFailed() for the rest. Other leaves the switch for the
// general text at the end.
QStringList FailureLines(FailureGroup group, const QString& device, int error,
                         const PortFacts& facts) {
    switch (group) {
    case FailureGroup::NoDevice:
        return {OpenFailed(), PortOpenTexts::tr("Для порта не задано устройство: укажите его в "
                                                "разделе [Devices] файла настроек.")};
    case FailureGroup::NotASerialPort:
        return QStringList{NotACommHandle()} << NotASerialPortLines(device, error, facts);
    case FailureGroup::NotAPortFile:
        // Here the error and the kind are separate facts, so both are told: first why the open
        // failed, then that the path would be no port anyway.
        return QStringList{OpenFailed(), PortOpenTexts::tr("Не удалось открыть %1 (%2).")
                                             .arg(Where(device, facts), SystemErrorText(error))}
               << NotASerialPortLines(device, error, facts);
    case FailureGroup::NotFound:
        return QStringList{OpenFailed()} << NotFoundLines(device, error, facts);
    case FailureGroup::Permission:
        return QStringList{OpenFailed()} << PermissionLines(device, error, facts);
    case FailureGroup::Busy:
        return QStringList{OpenFailed()} << BusyLines(device, error, facts);
    case FailureGroup::Other:
        break;
    }
    return {OpenFailed(), PortOpenTexts::tr("Не удалось открыть порт %1 (%2).")
                              .arg(Where(device, facts), SystemErrorText(error))};
}

// A new group falls to None, meaning waiting is no help, until it is given a case here.
PortAbsence AbsenceOf(FailureGroup group) {
    switch (group) {
    case FailureGroup::NotFound:
        return PortAbsence::Missing;
    case FailureGroup::Busy:
        return PortAbsence::Busy;
    default:
        return PortAbsence::None;
    }
}

} // namespace

QString PortOpenFailureText(const QString& device, int error) {
    return DescribePortOpenFailure(device, error).Text;
}

QString PortOpenFailureText(const QString& device, int error, const PortFacts& facts) {
    return DescribePortOpenFailure(device, error, facts).Text;
}

PortOpenFailure DescribePortOpenFailure(const QString& device, int error) {
    // The probe runs after the failed open, so its facts describe the device a moment later and
    // may differ from what the open met.
    return DescribePortOpenFailure(device, error, ProbePort(device, error));
}

PortOpenFailure DescribePortOpenFailure(const QString& device, int error, const PortFacts& facts) {
    // EBUSY on a terminal with no known holder, for example, gives four lines (the fixed title,
    // the busy message, the advice and the fuser command) and PortAbsence::Busy.
    const FailureGroup group = GroupOf(device, error, facts);
    return {FailureLines(group, device, error, facts).join(u'\n'), AbsenceOf(group)};
}

} // namespace ostrel
