<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>QObject</name>
    <message>
        <source>Destination folder path cannot be empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Destination folder path must be absolute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t access the specified destination folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last letter in folder name mustn&apos;t be space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The specified destination is not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 TB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Kbps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Hz</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ValidationInputDialog</name>
    <message>
        <source>Input string:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Zelvan::Util::AlertBox</name>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Don&apos;t ask again</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Zelvan::Util::SingleInstance</name>
    <message>
        <source>Cannot use the folder %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a folder that only this user may enter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The path %1 is too long for a socket</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open the lock %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot take the lock %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user of this process is unknown (error %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open the mutex %1 (error %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open the channel for other instances: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Zelvan::Util::TaskbarProgress</name>
    <message>
        <source>Count: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Zelvan::Util::TemporaryDir</name>
    <message>
        <source>%1 is a symbolic link, so temporary folders are not made under it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 belongs to another user, so temporary folders are not made under it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 can be changed by other users, so temporary folders are not made under it</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
