#pragma once

/// @file
/// Every Qt diagnostic message of the process routed into glog.

#include <Util/ZQtUtilExport.h>

#include <QString>
#include <QtGlobal>

#include <functional>

namespace Zelvan::Util {

/// Routes every Qt diagnostic message of the process (qDebug, qInfo, qWarning, qCritical,
/// qFatal and their categorised forms) into glog, one record per message:
///
/// | Qt message type         | glog severity |
/// |-------------------------|---------------|
/// | QtDebugMsg, QtInfoMsg   | INFO          |
/// | QtWarningMsg            | WARNING       |
/// | QtCriticalMsg, QtFatalMsg | ERROR       |
///
/// A fatal message is logged at ERROR and the handler returns; whatever Qt does next is
/// Qt's. A message of any other type is not logged, only forwarded. The record's text is
/// `<file>:<line> <text>` in UTF-8 ("undefined" for a missing file; Qt reports no file and
/// line 0 in release builds unless QT_MESSAGELOGCONTEXT is defined), or the bare text when
/// SetEnabledLogFileNameAndLineNumber(false). The text is logged whole: a NUL character in
/// it, at which readers of the log would stop, is written as the two characters `\0` (a
/// back slash already in the text stays as it is, so `\0` is for reading, not decoding).
/// Afterwards the message goes unchanged to the handler that was installed before (Qt's
/// default output, unless the application had installed another), unless
/// SetEnabledForwardIntoPreviousHandler(false).
///
/// The library never initialises glog; the host does, before the first message it wants
/// logged, typically first thing in main():
/// @code
///   google::InitGoogleLogging(argv[0]);
///   FLAGS_logtostderr = true;   // or: FLAGS_log_dir = "...", or google::SetLogDestination(...)
///   Zelvan::Util::QtLogHandler::GetInstance().AddFilter(...);
///   ...
///   Zelvan::Util::QtLogHandler::GetInstance().Uninstall();   // at the end
///   google::ShutdownGoogleLogging();
/// @endcode
/// Records written before InitGoogleLogging go to standard error only.
///
/// Messages may arrive on any thread at once; glog keeps each record whole. Filters, flags,
/// Install and Uninstall take no lock: set them up while no other thread emits Qt messages
/// (normally at start-up), and write filters that are safe on any thread and never throw.
/// A filter may itself add filters (asked from the next message on), change the flags,
/// uninstall the handler or emit a message (which Qt then prints without the handler).
class ZQTUTIL_EXPORT QtLogHandler
{
public:
    /// A filter of the message text. A filter returns true to let the message pass, false
    /// to drop it (neither logged nor forwarded). Context filters run first, then text
    /// filters, each in the order added; an empty function is skipped. Filters cannot be
    /// removed.
    using TextFilter = std::function<bool(const QString&)>;
    /// A filter of the message's type, context and text; see TextFilter.
    using ContextFilter = std::function<bool(QtMsgType, const QMessageLogContext&, const QString&)>;

    /// The single instance; the first call builds it and installs it as Qt's message handler.
    static QtLogHandler& GetInstance();

    /// Puts the previous handler back if still installed.
    ~QtLogHandler();

    QtLogHandler(const QtLogHandler&) = delete;
    QtLogHandler& operator=(const QtLogHandler&) = delete;

    /// Makes the handler Qt's message handler, remembering the one it replaces; does nothing
    /// if it is installed already.
    void Install();
    /// Puts the remembered handler back (also over one installed later on top of this one);
    /// does nothing if not installed. Filters and flags are kept for the next Install().
    void Uninstall();

    /// Adds a text filter, asked after every context filter.
    void AddFilter(TextFilter filter);
    /// Adds a context filter, asked before every text filter.
    void AddFilter(ContextFilter filter);

    /// Whether messages also go to the handler installed before; on by default.
    void SetEnabledForwardIntoPreviousHandler(bool enabled);
    /// Whether the record starts with "<file>:<line> "; on by default.
    void SetEnabledLogFileNameAndLineNumber(bool enabled);

private:
    QtLogHandler();

    friend void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& text);

    class Impl;
    // Owned, deleted by the destructor. A plain pointer: a standard-library member of an
    // exported class has no DLL interface (MSVC's warning C4251).
    Impl* const m_impl;
};

} // namespace Zelvan::Util
