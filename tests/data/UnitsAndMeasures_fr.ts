<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Two unit words for test_UnitsAndMeasures; the others stay untranslated. -->
<TS version="2.1" language="fr">
<context>
    <name>QObject</name>
    <message>
        <source>%1 MB</source>
        <translation>%1 Mo</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>Ko</translation>
    </message>
</context>
</TS>
