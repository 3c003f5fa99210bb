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
</TS>
