<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>AlarmCommand</name>
    <message>
        <source>не запускается: %1</source>
        <translation>cannot start: %1</translation>
    </message>
    <message>
        <source>не завершилась за %1 с и остановлена</source>
        <translation>did not finish within %1 s and was stopped</translation>
    </message>
    <message>
        <source>завершилась аварийно</source>
        <translation>crashed</translation>
    </message>
    <message>
        <source>завершилась с кодом %1</source>
        <translation>exited with code %1</translation>
    </message>
    <message>
        <source>Команда сигнала &quot;%1&quot; %2</source>
        <translation>The alarm command &quot;%1&quot; %2</translation>
    </message>
    <message>
        <source>не делится на слова (%1) и не запущена</source>
        <translation>does not split into words (%1) and was not run</translation>
    </message>
</context>
<context>
    <name>AutoStartPlaces</name>
    <message>
        <source>Не удалось записать данные для &apos;%1&apos;</source>
        <translation>Failed to set data for &apos;%1&apos;</translation>
    </message>
</context>
<context>
    <name>CommandWords</name>
    <message>
        <source>одинарная кавычка не закрыта</source>
        <translation>a single quote is not closed</translation>
    </message>
    <message>
        <source>двойная кавычка не закрыта</source>
        <translation>a double quote is not closed</translation>
    </message>
    <message>
        <source>обратная косая черта в конце, за ней ничего нет</source>
        <translation>it ends in a backslash with nothing after it</translation>
    </message>
</context>
<context>
    <name>DateFormat</name>
    <message>
        <source>d MMMM yyyy года</source>
        <translation>MMMM d, yyyy</translation>
    </message>
    <message>
        <source>hh часов mm минут</source>
        <translation>hh:mm</translation>
    </message>
    <message>
        <source>ru_RU</source>
        <comment>the locale whose month and day names the program shows</comment>
        <translation>en_US</translation>
    </message>
    <message>
        <source>dd.MM.yyyy</source>
        <translation>MM/dd/yyyy</translation>
    </message>
</context>
<context>
    <name>DayFigures</name>
    <message>
        <source>не было</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Сегодня - байт: %1, строк: %2
С запуска - байт: %3, строк: %4
Во время паузы (не записано) - байт: %5
Ошибок линии: %6
Последние данные: %7</source>
        <translation>Today - bytes: %1, lines: %2
Since start - bytes: %3, lines: %4
While paused (not recorded) - bytes: %5
Line errors: %6
Last data: %7</translation>
    </message>
</context>
<context>
    <name>DemoPort</name>
    <message>
        <source>не удаётся открыть псевдотерминал</source>
        <translation>cannot open a pseudo-terminal</translation>
    </message>
    <message>
        <source>псевдотерминал непригоден</source>
        <translation>the pseudo-terminal is not usable</translation>
    </message>
    <message>
        <source>не удаётся открыть ведомую сторону псевдотерминала</source>
        <translation>cannot open the pseudo-terminal&apos;s slave side</translation>
    </message>
</context>
<context>
    <name>Engine</name>
    <message>
        <source>Не удаётся открыть log-файл &quot;%1&quot;.
%2</source>
        <translation>Cannot open the log file &quot;%1&quot;.
%2</translation>
    </message>
    <message>
        <source>Запись остановлена, %1 (&quot;%2&quot;: %3).</source>
        <translation>Recording stopped, %1 (&quot;%2&quot;: %3).</translation>
    </message>
    <message>
        <source>Ошибка записи log-файла &quot;%1&quot;: %2</source>
        <translation>Error writing the log file &quot;%1&quot;: %2</translation>
    </message>
    <message numerus="yes">
        <source>В копию &quot;%1&quot; не попало %2 байт: файл не принимал запись (в log-файле они есть).</source>
        <translation>
            <numerusform>%2 byte did not reach the copy &quot;%1&quot;: the file refused writes (the log file has it).</numerusform>
            <numerusform>%2 bytes did not reach the copy &quot;%1&quot;: the file refused writes (the log file has them).</numerusform>
        </translation>
    </message>
    <message>
        <source>Log-файл &quot;%1&quot; удалён во время записи; дальше запись идёт в новый файл с тем же именем.</source>
        <translation>The log file &quot;%1&quot; was removed while recording; what comes next goes into a new file of the same name.</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>Не удаётся создать файл &quot;%1&quot;. %2</source>
        <translation>Cannot create file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>именованный канал (FIFO)</source>
        <translation>a named pipe (FIFO)</translation>
    </message>
    <message>
        <source>сокет</source>
        <translation>a socket</translation>
    </message>
    <message>
        <source>устройство</source>
        <translation>a device</translation>
    </message>
    <message>
        <source>особый файл</source>
        <translation>a special file</translation>
    </message>
    <message>
        <source>Под этим именем находится %1, а не обычный файл: программа пишет только в обычные файлы. Удалите его или выберите другую папку.</source>
        <translation>At this name there is %1, not a regular file: the program writes only to regular files. Remove it or choose another folder.</translation>
    </message>
    <message>
        <source>Файл принадлежит пользователю «%1», а программа работает от имени «%2» и в чужой файл не пишет. Удалите файл или передайте его пользователю «%2».</source>
        <translation>The file belongs to user &quot;%1&quot;, and the program runs as &quot;%2&quot; and does not write to another user&apos;s file. Remove the file or give it to user &quot;%2&quot;.</translation>
    </message>
</context>
<context>
    <name>Headless</name>
    <message>
        <source>Запись log-файла возобновлена</source>
        <translation>Writing the log file resumed</translation>
    </message>
    <message>
        <source>%1 (отмечено в log-файле)</source>
        <translation>%1 (marked in the log file)</translation>
    </message>
    <message>
        <source>другая копия уже записывает с файлом настроек %1</source>
        <translation>another copy is already recording with the settings file %1</translation>
    </message>
    <message>
        <source>демонстрационное устройство %1</source>
        <translation>demo device %1</translation>
    </message>
    <message>
        <source>запись не удалось начать</source>
        <translation>the recording could not start</translation>
    </message>
    <message>
        <source>Итоги: %1</source>
        <translation>Summary: %1</translation>
    </message>
    <message>
        <source>в этом запуске потеряны данные: %1</source>
        <translation>the run lost data: %1</translation>
    </message>
</context>
<context>
    <name>HeadlessMetrics</name>
    <message>
        <source>не удаётся записать метрики в %1: %2; запись с порта идёт дальше, метрики будут записаны при следующей попытке</source>
        <translation>cannot write the metrics to %1: %2; recording goes on, and the metrics are written at the next try</translation>
    </message>
    <message>
        <source>метрики снова записываются в %1</source>
        <translation>the metrics are written to %1 again</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>Не удаётся записать в %1</source>
        <translation>Unable to write to %1</translation>
    </message>
    <message>
        <source>Не удаётся прочитать файл настроек %1</source>
        <translation>Unable to read the settings file %1</translation>
    </message>
</context>
<context>
    <name>LineSettings</name>
    <message>
        <source>№%1</source>
        <translation>No. %1</translation>
    </message>
    <message>
        <source>скорость</source>
        <translation>speed</translation>
    </message>
    <message>
        <source>биты данных</source>
        <translation>data bits</translation>
    </message>
    <message>
        <source>чётность</source>
        <translation>parity</translation>
    </message>
    <message>
        <source>стоповые биты</source>
        <translation>stop bits</translation>
    </message>
    <message>
        <source>управление потоком</source>
        <translation>flow control</translation>
    </message>
    <message>
        <source>Порт %1 не принимает настройку «%2»</source>
        <translation>The port %1 does not accept the setting &quot;%2&quot;</translation>
    </message>
</context>
<context>
    <name>LogBacklog</name>
    <message numerus="yes">
        <source>потеряно %1 байт: log-файл не принимал запись</source>
        <translation>
            <numerusform>%1 byte lost: the log file refused writes</numerusform>
            <numerusform>%1 bytes lost: the log file refused writes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Options</name>
    <message>
        <source>Записывает всё, что приходит на последовательный порт, в log-файлы по дням.</source>
        <translation>Records everything that arrives on a serial port into daily log files.</translation>
    </message>
    <message>
        <source>Показать эту справку.</source>
        <translation>Show this help and end.</translation>
    </message>
    <message>
        <source>Показать версию.</source>
        <translation>Show the version and end.</translation>
    </message>
    <message>
        <source>Взять настройки из этого файла вместо файла по умолчанию (он назван в конце); log-файлы по умолчанию тогда пишутся в LogFiles/ рядом с ним.</source>
        <translation>Use this settings file instead of the default one (named at the end); the default log folder is then LogFiles/ beside it.</translation>
    </message>
    <message>
        <source>файл</source>
        <translation>file</translation>
    </message>
    <message>
        <source>Записывать без окна: начать сразу, сообщать о ходе записи в стандартный поток ошибок, остановиться по SIGTERM, SIGINT или SIGHUP.</source>
        <translation>Record without a window: start at once, report on standard error, stop on SIGTERM, SIGINT or SIGHUP.</translation>
    </message>
    <message>
        <source>Записывать со встроенного демонстрационного устройства, которое передаёт записи о звонках, вместо настоящего порта (только в этом запуске).</source>
        <translation>Record from a built-in demo device that plays call records, instead of a real port (for this run only).</translation>
    </message>
    <message>
        <source>Справка: «%1 --help».</source>
        <translation>Try &apos;%1 --help&apos;.</translation>
    </message>
    <message>
        <source>лишний аргумент «%1».</source>
        <translation>unexpected argument &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>
Коды завершения:
  0  остановлена, всё принятое записано в log-файл
  1  запись не удалось начать
  2  неверные параметры
  3  --headless: другая копия уже записывает с этим файлом настроек
  4  принятые байты не удалось записать в log-файл, они потеряны
</source>
        <translation>
Exit status:
  0  stopped with everything received in the log
  1  the recording could not start
  2  wrong options
  3  --headless: another copy is recording with this settings file
  4  received bytes could not be written to the log and were lost
</translation>
    </message>
    <message>
        <source>Файл настроек: %1</source>
        <translation>Settings file: %1</translation>
    </message>
    <message>
        <source>--headless: писать состояние записи в этот файл в текстовом формате Prometheus (для textfile collector у prometheus-node-exporter), не реже раза в 15 секунд и при каждой перемене.</source>
        <translation>--headless: write the recording&apos;s state to this file in Prometheus&apos;s text format (for prometheus-node-exporter&apos;s textfile collector), every 15 seconds at least and at each change.</translation>
    </message>
</context>
<context>
    <name>PortChoices</name>
    <message>
        <source>Нет</source>
        <translation>None</translation>
    </message>
    <message>
        <source> бит</source>
        <translation> bits</translation>
    </message>
    <message>
        <source>Нечёт</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>Чёт</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Маркер (1)</source>
        <translation>Mark (1)</translation>
    </message>
    <message>
        <source>Пробел (0)</source>
        <translation>Space (0)</translation>
    </message>
</context>
<context>
    <name>PortOpenFailure</name>
    <message>
        <source>%1 (ссылка на %2)</source>
        <translation>%1 (a link to %2)</translation>
    </message>
    <message>
        <source>это обычный файл</source>
        <translation>it is a regular file</translation>
    </message>
    <message>
        <source>это папка</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>это канал (FIFO)</source>
        <translation>it is a pipe (FIFO)</translation>
    </message>
    <message>
        <source>это сокет</source>
        <translation>it is a socket</translation>
    </message>
    <message>
        <source>это блочное устройство (диск)</source>
        <translation>it is a block device (a disk)</translation>
    </message>
    <message>
        <source>это устройство, но не терминал</source>
        <translation>it is a device, but not a terminal</translation>
    </message>
    <message>
        <source>Устройство %1 не найдено: ссылка ведёт на %2, которого нет (%3).</source>
        <translation>Device %1 not found: the link leads to %2, which does not exist (%3).</translation>
    </message>
    <message>
        <source>Устройство %1 не найдено (%2).</source>
        <translation>Device %1 not found (%2).</translation>
    </message>
    <message>
        <source>Файл устройства %1 есть, но самого устройства за ним нет (%2).</source>
        <translation>The device file %1 exists, but there is no device behind it (%2).</translation>
    </message>
    <message>
        <source>Возможно, оно отключено: проверьте, что устройство подключено и включено и что в настройках выбран нужный порт.</source>
        <translation>It may be unplugged: check that the device is connected and switched on and that the right port is chosen in the settings.</translation>
    </message>
    <message>
        <source>Нет доступа к устройству %1 (%2).</source>
        <translation>No access to device %1 (%2).</translation>
    </message>
    <message>
        <source>Проверьте права на устройство и на папки на пути к нему.</source>
        <translation>Check the permissions of the device and of the folders on its path.</translation>
    </message>
    <message>
        <source>Владелец устройства — пользователь «%1», группа — «%2», права %3.</source>
        <translation>The device belongs to user &quot;%1&quot; and group &quot;%2&quot;, permissions %3.</translation>
    </message>
    <message>
        <source>Права устройства уже разрешают пользователю «%1» чтение и запись, но система всё равно отказала в доступе (так бывает из-за списка доступа, параметров монтирования или политики безопасности): обратитесь к администратору.</source>
        <translation>The device&apos;s permissions already let user &quot;%1&quot; read and write, but the system still denied access (an access control list, mount options or a security policy can do that): ask your administrator.</translation>
    </message>
    <message>
        <source>Группа «%1» не даёт права на чтение и запись этого устройства: доступ к нему может дать только администратор (например, правилом udev).</source>
        <translation>Group &quot;%1&quot; may not read and write this device: only an administrator can grant access to it (for example, with a udev rule).</translation>
    </message>
    <message>
        <source>Пользователь «%1» уже состоит в группе «%2», но система всё равно отказала в доступе: обратитесь к администратору.</source>
        <translation>User &quot;%1&quot; is already a member of group &quot;%2&quot;, but the system still denied access: ask your administrator.</translation>
    </message>
    <message>
        <source>Пользователь «%1» уже добавлен в группу «%2», но этот сеанс начат раньше: выйдите из системы и войдите снова.</source>
        <translation>User &quot;%1&quot; has been added to group &quot;%2&quot;, but this session began before that: log out and log in again.</translation>
    </message>
    <message>
        <source>Работать с портом могут члены группы «%1»; пользователь «%2» в ней не состоит. Добавьте его в группу командой</source>
        <translation>Members of group &quot;%1&quot; may use the port; user &quot;%2&quot; is not one. Add the user to the group with the command</translation>
    </message>
    <message>
        <source>и затем выйдите из системы и войдите снова: новая группа действует только с нового входа.</source>
        <translation>and then log out and log in again: a new group takes effect only at the next login.</translation>
    </message>
    <message>
        <source>программа с pid %1</source>
        <translation>the program with pid %1</translation>
    </message>
    <message>
        <source>программа «%1» (pid %2)</source>
        <translation>the program &quot;%1&quot; (pid %2)</translation>
    </message>
    <message>
        <source>Его заняла %1: файл блокировки %2.</source>
        <translation>It is taken by %1: lock file %2.</translation>
    </message>
    <message>
        <source>Его заняла %1: она держит блокировку устройства.</source>
        <translation>It is taken by %1: it holds the device&apos;s lock.</translation>
    </message>
    <message>
        <source>Его держит открытым %1.</source>
        <translation>It is held open by %1.</translation>
    </message>
    <message>
        <source>Устройство %1 занято другой программой (%2).</source>
        <translation>Device %1 is in use by another program (%2).</translation>
    </message>
    <message>
        <source>Закройте программу, которая работает с этим портом (например, терминал или другую копию Ostrel); найти её можно командой</source>
        <translation>Close the program that uses this port (for example, a terminal or another copy of Ostrel); you can find it with the command</translation>
    </message>
    <message>
        <source>Закройте эту программу (или остановите службу) и начните запись снова.</source>
        <translation>Close that program (or stop the service) and start recording again.</translation>
    </message>
    <message>
        <source>%1 — не последовательный порт (%2).</source>
        <translation>%1 is not a serial port (%2).</translation>
    </message>
    <message>
        <source>%1 — не последовательный порт: %2.</source>
        <translation>%1 is not a serial port: %2.</translation>
    </message>
    <message>
        <source>Укажите в настройках устройство последовательного порта, например /dev/ttyS0, /dev/ttyUSB0 или имя из /dev/serial/by-id/.</source>
        <translation>Choose a serial port device in the settings, for example /dev/ttyS0, /dev/ttyUSB0 or a name from /dev/serial/by-id/.</translation>
    </message>
    <message>
        <source>Для порта не задано устройство: укажите его в разделе [Devices] файла настроек.</source>
        <translation>No device is set for the port: set it in the [Devices] section of the settings file.</translation>
    </message>
    <message>
        <source>Не удалось открыть %1 (%2).</source>
        <translation>Could not open %1 (%2).</translation>
    </message>
    <message>
        <source>Не удалось открыть порт %1 (%2).</source>
        <translation>Could not open the port %1 (%2).</translation>
    </message>
</context>
<context>
    <name>Program</name>
    <message>
        <source>второй запуск не сможет показать окно этой копии: %1</source>
        <translation>a second start cannot bring this copy to the front: %1</translation>
    </message>
    <message>
        <source>--metrics действует только с --headless</source>
        <translation>--metrics works only with --headless</translation>
    </message>
    <message>
        <source>не найден графический дисплей (DISPLAY не задан). Запустите программу из сеанса рабочего стола или запишите без окна и дисплея: %1 --headless</source>
        <translation>no graphical display found (DISPLAY is not set). Start it from a desktop session, or record without a window or display: %1 --headless</translation>
    </message>
    <message>
        <source>программа уже открыта в окне; оно выведено вперёд, второе окно не открывается. Без окна (--headless) на каждый файл настроек работает своя копия</source>
        <translation>the program is already open in a window; it has been brought forward, and no second window opens. Without a window (--headless) one copy runs per settings file</translation>
    </message>
    <message>
        <source>программа уже открыта в окне с файлом настроек %1; оно выведено вперёд, второе окно не открывается. Без окна (--headless) на каждый файл настроек работает своя копия</source>
        <translation>the program is already open in a window with the settings file %1; it has been brought forward, and no second window opens. Without a window (--headless) one copy runs per settings file</translation>
    </message>
</context>
<context>
    <name>ServiceNotifier</name>
    <message>
        <source>не удаётся сообщить диспетчеру служб (NOTIFY_SOCKET): %1</source>
        <translation>the service manager cannot be told (NOTIFY_SOCKET): %1</translation>
    </message>
</context>
<context>
    <name>ServiceStatus</name>
    <message>
        <source>строк сегодня: %1</source>
        <translation>lines today: %1</translation>
    </message>
    <message>
        <source>нет связи с портом с %1</source>
        <translation>no connection to the port since %1</translation>
    </message>
    <message>
        <source>линия молчит с %1</source>
        <translation>line silent since %1</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>не число; взято значение по умолчанию %1</source>
        <translation>not a number; the default %1 is taken</translation>
    </message>
    <message>
        <source>нет в списке; взято значение по умолчанию %1</source>
        <translation>not in the list; the default %1 is taken</translation>
    </message>
    <message>
        <source>нет в списке; взят последний пункт %1</source>
        <translation>not in the list; the last item %1 is taken</translation>
    </message>
    <message>
        <source>Файл настроек %1: [%2] %3=%4 — %5</source>
        <translation>Settings file %1: [%2] %3=%4 — %5</translation>
    </message>
    <message>
        <source>не делится на слова: %1; команда сигнала не будет запускаться</source>
        <translation>does not split into words: %1; the alarm command will not be run</translation>
    </message>
</context>
<context>
    <name>SignalTexts</name>
    <message>
        <source>%1 ч %2 мин</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1 мин %2 с</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 с</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>Нет данных с %1</source>
        <translation>No data since %1</translation>
    </message>
    <message>
        <source>Данные снова поступают, тишина длилась %1</source>
        <translation>Data is coming in again, the silence lasted %1</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>у пользователя нет своей папки времени выполнения</source>
        <translation>there is no runtime folder of this user&apos;s own</translation>
    </message>
    <message>
        <source>не удаётся открыть блокировку</source>
        <translation>cannot open the lock</translation>
    </message>
    <message>
        <source>не удаётся заблокировать</source>
        <translation>cannot lock</translation>
    </message>
    <message>
        <source>слишком длинное имя сокета &quot;%1&quot;</source>
        <translation>the socket&apos;s name &quot;%1&quot; is too long</translation>
    </message>
    <message>
        <source>не удаётся удалить старый сокет</source>
        <translation>cannot remove the old socket</translation>
    </message>
    <message>
        <source>не удаётся принимать запросы на</source>
        <translation>cannot listen on</translation>
    </message>
    <message>
        <source>работа без защиты от второй копии: %1</source>
        <translation>running without the one-copy guard: %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; — ссылка</source>
        <translation>&quot;%1&quot; is a link</translation>
    </message>
    <message>
        <source>&quot;%1&quot; — не папка</source>
        <translation>&quot;%1&quot; is not a folder</translation>
    </message>
    <message>
        <source>папка &quot;%1&quot; принадлежит другому пользователю (uid %2)</source>
        <translation>folder &quot;%1&quot; belongs to another user (uid %2)</translation>
    </message>
    <message>
        <source>у папки &quot;%1&quot; права %2, а нужны 0700</source>
        <translation>folder &quot;%1&quot; has mode %2, 0700 is needed</translation>
    </message>
    <message>
        <source>папка &quot;%1&quot; недоступна: %2</source>
        <translation>folder &quot;%1&quot; cannot be used: %2</translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR не задана</source>
        <translation>XDG_RUNTIME_DIR is not set</translation>
    </message>
    <message>
        <source>нет папки пользователя для блокировки</source>
        <translation>the user has no folder for the lock</translation>
    </message>
    <message>
        <source>нет своей папки для блокировки: %1; %2</source>
        <translation>no private folder for the lock: %1; %2</translation>
    </message>
</context>
<context>
    <name>StateTexts</name>
    <message>
        <source>Процесс остановлен</source>
        <translation>Recording stopped</translation>
    </message>
    <message>
        <source>Процесс приостановлен</source>
        <translation>Recording paused</translation>
    </message>
    <message>
        <source>Процесс возобновлен</source>
        <translation>Recording resumed</translation>
    </message>
    <message>
        <source>Процесс запущен</source>
        <translation>Recording started</translation>
    </message>
    <message>
        <source>Нет связи с портом, переподключение</source>
        <translation>Port lost, reconnecting</translation>
    </message>
    <message>
        <source>Ожидание устройства %1</source>
        <translation>Waiting for device %1</translation>
    </message>
    <message>
        <source>Ожидание устройства %1: занято другой программой</source>
        <translation>Waiting for device %1: in use by another program</translation>
    </message>
    <message>
        <source>Пауза - не записано байт: %1</source>
        <translation>Paused - bytes not logged: %1</translation>
    </message>
</context>
<context>
    <name>StateWords</name>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Приостановить запись log-файла</source>
        <translation>Pause recording the log</translation>
    </message>
    <message>
        <source>Продолжить</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Возобновить запись log-файла</source>
        <translation>Resume recording the log</translation>
    </message>
</context>
<context>
    <name>ostrel::DesktopNotifications</name>
    <message>
        <source>нет сеансовой шины</source>
        <translation>no session bus</translation>
    </message>
    <message>
        <source>уведомления рабочего стола не показываются (%1: %2)</source>
        <translation>desktop notifications are not shown (%1: %2)</translation>
    </message>
</context>
<context>
    <name>ostrel::TFindBar</name>
    <message>
        <source>Не найдено</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>Найти:</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>Регистр</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>Различать прописные и строчные буквы</source>
        <translation>Tell capital and small letters apart</translation>
    </message>
    <message>
        <source>Найти выше (Shift+F3)</source>
        <translation>Find previous (Shift+F3)</translation>
    </message>
    <message>
        <source>Найти ниже (F3)</source>
        <translation>Find next (F3)</translation>
    </message>
    <message>
        <source>Закрыть (Esc)</source>
        <translation>Close (Esc)</translation>
    </message>
    <message>
        <source>Открыть log-файл</source>
        <translation>Open the log</translation>
    </message>
    <message>
        <source>Открыть log-файл за сегодня</source>
        <translation>Open Today&apos;s Log</translation>
    </message>
    <message>
        <source>Поиск…</source>
        <translation>Searching…</translation>
    </message>
    <message>
        <source>Log-файл, строка %1:</source>
        <translation>Log, line %1:</translation>
    </message>
    <message>
        <source>Log-файл, строка %1 (%2):</source>
        <translation>Log, line %1 (%2):</translation>
    </message>
</context>
<context>
    <name>ostrel::TMemo</name>
    <message>
        <source>Вырезать</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Вставить</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Выделить все</source>
        <translation>Select All</translation>
    </message>
</context>
<context>
    <name>ostrel::TNewLinesMark</name>
    <message>
        <source>↓ Новые строки</source>
        <translation>↓ New lines</translation>
    </message>
    <message>
        <source>Пришли новые строки; показать их и следить за новыми (End)</source>
        <translation>New lines have come; show them and follow the newest (End)</translation>
    </message>
</context>
<context>
    <name>ostrel::TPortLossNotice</name>
    <message>
        <source>Нет связи с портом %1</source>
        <translation>Port %1 lost</translation>
    </message>
    <message>
        <source>Связь с портом %1 восстановлена</source>
        <translation>Port %1 is back</translation>
    </message>
</context>
<context>
    <name>ostrel::TfrmMain</name>
    <message>
        <source>Ostrel: запись данных последовательного порта в log-файлы</source>
        <translation>Ostrel: records serial port data into log files</translation>
    </message>
    <message>
        <source>Текстовые файлы (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>Не удаётся сохранить файл &quot;%1&quot;.
%2</source>
        <translation>Cannot save the file &quot;%1&quot;.
%2</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>  Настройки  </source>
        <translation>  Settings  </translation>
    </message>
    <message>
        <source>Старт</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Открыть порт
и начать запись log-файла</source>
        <translation>Open the port
and start recording the log</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Закрыть порт
и прекратить запись log-файла</source>
        <translation>Close the port
and stop recording the log</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Настройки...</source>
        <translation>Settings...</translation>
    </message>
    <message>
        <source>Открыть папку log-файлов</source>
        <translation>Open Log Folder</translation>
    </message>
    <message>
        <source>Открыть log-файл за сегодня</source>
        <translation>Open Today&apos;s Log</translation>
    </message>
    <message>
        <source>Восстановить</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Свернуть</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Папка log-файлов &quot;%1&quot; ещё не создана: она появится при старте записи.</source>
        <translation>The log folder &quot;%1&quot; does not exist yet: it is made when recording starts.</translation>
    </message>
    <message>
        <source>Log-файла за сегодня &quot;%1&quot; ещё нет: он появится при старте записи.</source>
        <translation>Today&apos;s log &quot;%1&quot; does not exist yet: it is made when recording starts.</translation>
    </message>
    <message>
        <source>Не удаётся открыть &quot;%1&quot;: в системе нет программы для него.</source>
        <translation>Cannot open &quot;%1&quot;: no program on this system opens it.</translation>
    </message>
    <message>
        <source>Области уведомлений (трея) нет: окно сворачивается на панель задач,
команды меню трея - в контекстном меню панели кнопок</source>
        <translation>There is no notification area (tray): the window minimizes to the task bar,
and the tray menu&apos;s commands are in the tool bar&apos;s context menu</translation>
    </message>
    <message>
        <source>Рецензия на разработку &quot;%1&quot; (Версия %2)</source>
        <translation>Review of &quot;%1&quot; (version %2)</translation>
    </message>
    <message>
        <source>Версия %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>hh часов mm минут</source>
        <translation>h:mm AP</translation>
    </message>
    <message>
        <source>d MMMM yyyy года, dddd</source>
        <translation>dddd, MMMM d, yyyy</translation>
    </message>
    <message>
        <source>Порт %1: %2</source>
        <translation>Port %1: %2</translation>
    </message>
    <message>
        <source>Домашняя страница</source>
        <translation>Home page</translation>
    </message>
    <message>
        <source>Письмо автору</source>
        <translation>Write to the author</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Отклонён второй запуск: программа уже открыта в этом окне</source>
        <translation>A second start was turned away: the program is already open in this window</translation>
    </message>
    <message>
        <source>Файл настроек того запуска: %1</source>
        <translation>That start&apos;s settings file: %1</translation>
    </message>
</context>
<context>
    <name>ostrel::TfrmSetup</name>
    <message>
        <source>Каталог хранения логов</source>
        <translation>Log folder</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Общие</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Лог</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Сигналы</source>
        <translation>Alerts</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Применить</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Сворачивать в трей</source>
        <translation>Minimize to tray</translation>
    </message>
    <message>
        <source>Анимированные иконки</source>
        <translation>Animated icons</translation>
    </message>
    <message>
        <source>Начинать запись log-файла</source>
        <translation>Start recording the log</translation>
    </message>
    <message>
        <source>при старте программы</source>
        <translation>when the program starts</translation>
    </message>
    <message>
        <source>Запускать при входе в систему</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source> Источник автозагрузки </source>
        <translation> Started by </translation>
    </message>
    <message>
        <source>Служба systemd</source>
        <translation>systemd service</translation>
    </message>
    <message>
        <source>Папка автозапуска</source>
        <translation>Autostart folder</translation>
    </message>
    <message>
        <source> От имени </source>
        <translation> For </translation>
    </message>
    <message>
        <source>Всех пользователей</source>
        <translation>All users</translation>
    </message>
    <message>
        <source>Текущего пользователя</source>
        <translation>Current user</translation>
    </message>
    <message>
        <source>Номер</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Устройство</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Обновить список портов</source>
        <translation>Refresh the port list</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Биты данных</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>Паритет</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Стоп-биты</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>Управление потоком</source>
        <translation>Flow control</translation>
    </message>
    <message>
        <source>Порт открыт с прежними настройками: новые вступят в силу при следующем запуске записи</source>
        <translation>The port is open with the previous settings: the new ones take effect at the next start of recording</translation>
    </message>
    <message>
        <source>Префикс имени лога</source>
        <translation>Log name prefix</translation>
    </message>
    <message>
        <source> Формат имени лога </source>
        <translation> Log name format </translation>
    </message>
    <message>
        <source>день, месяц, год</source>
        <translation>day, month, year</translation>
    </message>
    <message>
        <source>год, месяц, день</source>
        <translation>year, month, day</translation>
    </message>
    <message>
        <source>месяц, день, год</source>
        <translation>month, day, year</translation>
    </message>
    <message>
        <source>месяц, год, день</source>
        <translation>month, year, day</translation>
    </message>
    <message>
        <source>Метка времени в начале строки</source>
        <translation>Time stamp at the start of each line</translation>
    </message>
    <message>
        <source>Кодировка данных</source>
        <translation>Data encoding</translation>
    </message>
    <message>
        <source>0 — не предупреждать</source>
        <translation>0 — no warning</translation>
    </message>
    <message>
        <source>Предупреждать, если нет данных N мин</source>
        <translation>Warn when no data comes for N min</translation>
    </message>
    <message>
        <source>Команда при сигнале и по его окончании</source>
        <translation>Command to run on an alert and when it ends</translation>
    </message>
    <message>
        <source>/usr/local/bin/программа аргументы</source>
        <translation>/usr/local/bin/program arguments</translation>
    </message>
    <message>
        <source>Запускается без оболочки; после ваших аргументов получает событие (silent, data или ended) и время начала тишины</source>
        <translation>Run without a shell; after your arguments it gets the event (silent, data or ended) and the time the silence began</translation>
    </message>
    <message>
        <source>Отмечать события в log-файле</source>
        <translation>Mark events in the log file</translation>
    </message>
    <message>
        <source>Строки вида «--- дата время Ostrel: событие ---» среди принятых</source>
        <translation>Lines like “--- date time Ostrel: event ---” among the received ones</translation>
    </message>
    <message>
        <source>«%1» не делится на слова: %2.
Настройки не применены и не сохранены.</source>
        <translation>“%1” does not split into words: %2.
The settings were neither applied nor saved.</translation>
    </message>
    <message>
        <source>Копия текста окна (.txt) рядом с log-файлом</source>
        <translation>Copy of the window&apos;s text (.txt) beside the log</translation>
    </message>
    <message>
        <source>В файл .txt рядом с log-файлом дописывается текст окна,
как он показан, с набранными в нём правками:
в полночь, при выходе и когда старые строки уходят из окна</source>
        <translation>The window&apos;s text as shown, with the edits typed into it,
is added to the .txt file beside the log:
at midnight, on exit and as old lines leave the window</translation>
    </message>
</context>
</TS>
