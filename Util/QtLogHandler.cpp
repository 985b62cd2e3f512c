#include "Util/QtLogHandler.h"

#include <QList>

#include <glog/logging.h>

#include <string>

namespace Zelvan::Util {

class ZQTUTIL_NO_EXPORT QtLogHandler::Impl
{
public:
    void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) const;

    bool logFileNameAndLineNumber = true;
    bool forwardIntoPreviousHandler = true;
    bool installed = false;
    QList<TextFilter> textFilters;
    QList<ContextFilter> contextFilters;
    QtMessageHandler previousHandler = nullptr;

private:
    std::string recordText(const QMessageLogContext& context, const QString& text) const;
};

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    QtLogHandler::GetInstance().m_impl->handle(type, context, text);
}

void QtLogHandler::Impl::handle(QtMsgType type, const QMessageLogContext& context, const QString& text) const
{
    // Walked over copies (which cost a reference count, no more): a filter may add filters
    // meanwhile.
    const QList<ContextFilter> contextFiltersNow = contextFilters;
    for (const ContextFilter& filter : contextFiltersNow) {
        // The first filter to refuse ends everything: later filters, the log and the previous
        // handler do not see the message.
        if (filter && !filter(type, context, text))
            return;
    }
    const QList<TextFilter> textFiltersNow = textFilters;
    for (const TextFilter& filter : textFiltersNow) {
        if (filter && !filter(text))
            return;
    }

    // One line per severity: glog's own header names this file and line, never the
    // message's, which travels in the text.
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        // The temporary LogMessage writes its record when it is destroyed at the end of this
        // statement, before any forwarding.
        google::LogMessage(__FILE__, __LINE__, google::GLOG_INFO).stream() << recordText(context, text);
        break;
    case QtWarningMsg:
        google::LogMessage(__FILE__, __LINE__, google::GLOG_WARNING).stream() << recordText(context, text);
        break;
    case QtCriticalMsg:
    case QtFatalMsg:
        // Never FATAL: glog would end the process inside Qt's call.
        google::LogMessage(__FILE__, __LINE__, google::GLOG_ERROR).stream() << recordText(context, text);
        break;
    default:
        break;
    }

    // Uninstall leaves previousHandler set, so a message whose filter uninstalls the handler is
    // still forwarded.
    if (forwardIntoPreviousHandler && previousHandler)
        previousHandler(type, context, text);
}

namespace {

// The whole text in UTF-8, each NUL written as the two characters \0: the record would end
// at a NUL for whoever reads the log, and the rest of the message would be lost.
void appendEscapedUtf8(std::string& record, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (!utf8.contains('\0')) {
        record.append(utf8.constData(), std::size_t(utf8.size()));
        return;
    }
    for (const char byte : utf8) {
        if (byte == '\0')
            record += "\\0";
        else
            record += byte;
    }
}

} // namespace

std::string QtLogHandler::Impl::recordText(const QMessageLogContext& context, const QString& text) const
{
    std::string record;
    if (logFileNameAndLineNumber) {
        record = context.file ? context.file : "undefined";
        record += ':';
        record += std::to_string(context.line);
        record += ' ';
    }
    appendEscapedUtf8(record, text);
    return record;
}

QtLogHandler& QtLogHandler::GetInstance()
{
    static QtLogHandler s_instance;
    return s_instance;
}

QtLogHandler::QtLogHandler() : m_impl(new Impl)
{
    Install();
}

QtLogHandler::~QtLogHandler()
{
    Uninstall();
    delete m_impl;
}

void QtLogHandler::Install()
{
    // A second install would get HandleMessage itself back as the previous handler, and forwarding
    // would then call itself without end.
    if (m_impl->installed)
        return;
    m_impl->previousHandler = qInstallMessageHandler(HandleMessage);
    m_impl->installed = true;
}

void QtLogHandler::Uninstall()
{
    if (!m_impl->installed)
        return;
    qInstallMessageHandler(m_impl->previousHandler);
    m_impl->installed = false;
}

void QtLogHandler::AddFilter(TextFilter filter)
{
    m_impl->textFilters.append(std::move(filter));
}

void QtLogHandler::AddFilter(ContextFilter filter)
{
    m_impl->contextFilters.append(std::move(filter));
}

void QtLogHandler::SetEnabledForwardIntoPreviousHandler(bool enabled)
{
    m_impl->forwardIntoPreviousHandler = enabled;
}

void QtLogHandler::SetEnabledLogFileNameAndLineNumber(bool enabled)
{
    m_impl->logFileNameAndLineNumber = enabled;
}

} // namespace Zelvan::Util
