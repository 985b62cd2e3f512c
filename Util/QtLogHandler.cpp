#include "Util/QtLogHandler.h"

#include <Util/Conversions.h>

#include <QList>

#include <glog/logging.h>

#include <string>

namespace Zelvan::Util {

class QtLogHandler::Impl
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

    if (forwardIntoPreviousHandler && previousHandler)
        previousHandler(type, context, text);
}

std::string QtLogHandler::Impl::recordText(const QMessageLogContext& context, const QString& text) const
{
    if (!logFileNameAndLineNumber)
        return QStringToUtf8(text);
    std::string record = context.file ? context.file : "undefined";
    record += ':';
    record += std::to_string(context.line);
    record += ' ';
    record += QStringToUtf8(text);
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
