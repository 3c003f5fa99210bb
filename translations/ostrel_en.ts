<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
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
        <source>Справка: «ostrel --help».</source>
        <translation>Try &apos;ostrel --help&apos;.</translation>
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
</context>
<context>
    <name>Program</name>
    <message>
        <source>не найден графический дисплей (DISPLAY не задан). Запустите программу из сеанса рабочего стола.</source>
        <translation>no graphical display found (DISPLAY is not set). Start it from a desktop session.</translation>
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
        <source>ru</source>
        <comment>the language of the month and day names in the hints</comment>
        <translation>en</translation>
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
        <source>Осуществлять дублирование log-файла</source>
        <translation>Keep a duplicate of the log file</translation>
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
</context>
</TS>
