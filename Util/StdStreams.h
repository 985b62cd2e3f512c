#pragma once

/// @file
/// Console output streams that write text correctly to a console or a redirected stream.

#include <Util/ZQtUtilExport.h>

#include <QString>
#include <QTextStream>

#include <cstdio>

/// A text stream on standard output or standard error whose QString insertion writes the
/// text straight to the standard handle: as UTF-16 through the console API when it is an
/// interactive console, as UTF-8 bytes when it is redirected to a file or a pipe (on
/// Linux, a console is a terminal and both write UTF-8).
///
/// Only a QString inserted through a ConsoleOutputStream reference takes that way, and it
/// neither uses nor flushes the text stream's buffer. Every other insertion (numbers,
/// characters, C strings, manipulators, and a QString inserted into the QTextStream& that
/// such an insertion returns) is QTextStream's own and goes through that buffer, so text
/// inserted that way may reach the output after a QString inserted later. Such insertions
/// take a C string as Latin-1 on Qt 5 and as UTF-8 on Qt 6, and the buffer is written in
/// the locale's encoding on Qt 5 and in UTF-8 on Qt 6 (QTextStream's own rules).
///
/// A standard descriptor that is closed when the stream is made (a program started as
/// `program >&-`) would go to the next file the application opens, and the console text
/// with it. On Linux the stream puts the null device on it instead, so that no file takes
/// its number and whatever is written there is dropped; if even that is impossible (no
/// descriptor left), or on Windows the standard handle is no longer valid (its value may
/// go to a file opened later), the stream drops everything written to it, both ways, and
/// never writes to that number. QtStdStreamsInitializer does the same for standard input,
/// which then reads nothing. A standard handle that Windows leaves null (a program without
/// a console) is asked for again at each write, as before.
class ZQTUTIL_EXPORT ConsoleOutputStream : public QTextStream
{
public:
    /// `stream` must be stdout or stderr. Throws std::invalid_argument "Invalid output
    /// stream" for any other stream, and std::logic_error "Failed to obtain stream handle,
    /// not a valid output stream" when the system has no valid handle for it (a missing
    /// handle or a closed descriptor is not a console; writes to it are dropped).
    explicit ConsoleOutputStream(FILE* stream);
    ~ConsoleOutputStream() override;

    using QTextStream::operator<<;
    /// Throws std::logic_error "Failed to write to console" when writing to a console
    /// fails; a failed or short write to a redirected stream is dropped silently. That
    /// includes a pipe whose reader has gone: on Linux SIGPIPE is blocked on the writing
    /// thread during the write, and the one the write raised is taken back, so the process
    /// lives on whatever its disposition of SIGPIPE, which is never changed (a SIGPIPE that
    /// was pending before stays pending). The other insertions write through the C stream
    /// like any other output of the application's, and raise SIGPIPE there as such writes
    /// do: an application that writes to pipes usually ignores SIGPIPE for that reason.
    ConsoleOutputStream& operator<<(const QString& text);

private:
    bool IsStreamMappedToConsole(FILE* stream);

    // The system's identifier of the standard handle (Windows: STD_OUTPUT_HANDLE or
    // STD_ERROR_HANDLE; Linux: the descriptor); 0 until the stream has been classified, and
    // for a stream whose handle was closed when it was made.
    unsigned long stdHandleId;
    bool isConsole;
};

/// Owns the process's console streams while it lives and publishes them through qinPtr,
/// qoutPtr and qerrPtr. The application creates one (the library never does) before
/// other threads use the pointers and destroys it after they stop; if construction
/// throws (see ConsoleOutputStream), the pointers stay null.
class ZQTUTIL_EXPORT QtStdStreamsInitializer
{
public:
    QtStdStreamsInitializer();
    ~QtStdStreamsInitializer();

    QtStdStreamsInitializer(const QtStdStreamsInitializer&) = delete;
    QtStdStreamsInitializer& operator=(const QtStdStreamsInitializer&) = delete;

private:
    QTextStream m_input;
    ConsoleOutputStream m_output;
    ConsoleOutputStream m_error;
};

/// Standard input of the living QtStdStreamsInitializer, read in the locale's encoding on
/// Qt 5 and in UTF-8 on Qt 6; null while there is none.
ZQTUTIL_EXPORT extern QTextStream* qinPtr;
/// Standard output of the living QtStdStreamsInitializer; null while there is none.
ZQTUTIL_EXPORT extern ConsoleOutputStream* qoutPtr;
/// Standard error of the living QtStdStreamsInitializer; null while there is none.
ZQTUTIL_EXPORT extern ConsoleOutputStream* qerrPtr;
