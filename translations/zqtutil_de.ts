<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>QObject</name>
    <message>
        <source>Destination folder path cannot be empty</source>
        <translation>Der Pfad des Zielordners darf nicht leer sein</translation>
    </message>
    <message>
        <source>Destination folder path must be absolute</source>
        <translation>Der Pfad des Zielordners muss absolut sein</translation>
    </message>
    <message>
        <source>Can&apos;t access the specified destination folder</source>
        <translation>Auf den angegebenen Zielordner kann nicht zugegriffen werden</translation>
    </message>
    <message>
        <source>Last letter in folder name mustn&apos;t be space</source>
        <translation>Das letzte Zeichen eines Ordnernamens darf kein Leerzeichen sein</translation>
    </message>
    <message>
        <source>The specified destination is not available</source>
        <translation>Das angegebene Ziel ist nicht verfügbar</translation>
    </message>
    <message>
        <source>%1 TB</source>
        <translation>%1 TB</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>TB</source>
        <translation>TB</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>%1 B</source>
        <translation>%1 B</translation>
    </message>
    <message>
        <source>%1 Kbps</source>
        <translation>%1 kbit/s</translation>
    </message>
    <message>
        <source>%1 Hz</source>
        <translation>%1 Hz</translation>
    </message>
</context>
<context>
    <name>ValidationInputDialog</name>
    <message>
        <source>Input string:</source>
        <translation>Eingabe:</translation>
    </message>
</context>
<context>
    <name>Zelvan::Util::AlertBox</name>
    <message>
        <source>Information</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>&amp;Don&apos;t ask again</source>
        <translation>Nicht mehr &amp;fragen</translation>
    </message>
</context>
<context>
    <name>Zelvan::Util::SingleInstance</name>
    <message>
        <source>Cannot use the folder %1: %2</source>
        <translation>Der Ordner %1 kann nicht verwendet werden: %2</translation>
    </message>
    <message>
        <source>%1 is not a folder that only this user may enter</source>
        <translation>%1 ist kein Ordner, den nur dieser Benutzer betreten darf</translation>
    </message>
    <message>
        <source>The path %1 is too long for a socket</source>
        <translation>Der Pfad %1 ist für einen Socket zu lang</translation>
    </message>
    <message>
        <source>Cannot open the lock %1: %2</source>
        <translation>Die Sperre %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Cannot take the lock %1: %2</source>
        <translation>Die Sperre %1 kann nicht genommen werden: %2</translation>
    </message>
    <message>
        <source>The user of this process is unknown (error %1)</source>
        <translation>Der Benutzer dieses Prozesses ist unbekannt (Fehler %1)</translation>
    </message>
    <message>
        <source>Cannot open the mutex %1 (error %2)</source>
        <translation>Der Mutex %1 kann nicht geöffnet werden (Fehler %2)</translation>
    </message>
    <message>
        <source>Cannot open the channel for other instances: %1</source>
        <translation>Der Kanal für weitere Instanzen kann nicht geöffnet werden: %1</translation>
    </message>
</context>
<context>
    <name>Zelvan::Util::TaskbarProgress</name>
    <message>
        <source>Count: %1</source>
        <translation>Anzahl: %1</translation>
    </message>
</context>
<context>
    <name>Zelvan::Util::TemporaryDir</name>
    <message>
        <source>%1 is a symbolic link, so temporary folders are not made under it</source>
        <translation>%1 ist eine symbolische Verknüpfung, daher werden darin keine temporären Ordner angelegt</translation>
    </message>
    <message>
        <source>%1 belongs to another user, so temporary folders are not made under it</source>
        <translation>%1 gehört einem anderen Benutzer, daher werden darin keine temporären Ordner angelegt</translation>
    </message>
    <message>
        <source>%1 can be changed by other users, so temporary folders are not made under it</source>
        <translation>%1 kann von anderen Benutzern geändert werden, daher werden darin keine temporären Ordner angelegt</translation>
    </message>
</context>
</TS>
