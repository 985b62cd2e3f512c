#include "Util/TimeUpdater.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTime>

#include <algorithm>

namespace Zelvan::Util {

TimeUpdater::TimeUpdater(
    int outputStart, int startTime, int endTime, const QString& format, QTextDocument* document, bool reverse)
    : QObject(document),
      m_currentTime(startTime),
      m_outputStart(outputStart),
      m_startTime(startTime),
      m_endTime(endTime),
      m_format(format),
      m_reverse(reverse),
      m_document(document)
{}

TimeUpdater::~TimeUpdater() = default;

int TimeUpdater::currentTime() const
{
    return m_currentTime;
}

void TimeUpdater::setCurrentTime(int t)
{
    m_currentTime = t;
    if (!m_document)
        return;
    // QTime::addMSecs wraps at a day; taking the day out first keeps the sum in an int.
    constexpr qint64 msecsPerDay = 24 * 60 * 60 * 1000;
    const int msecs = static_cast<int>(calculateOutputTime(t) % msecsPerDay);
    const QString text = QTime(0, 0, 0, 0).addMSecs(msecs).toString(m_format);
    if (text == m_document->toPlainText())
        return;
    QTextCursor cursor(m_document);
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}

// In 64 bits: the differences of two ints may not fit in one.
qint64 TimeUpdater::calculateOutputTime(int t) const
{
    const qint64 duration = qint64(m_endTime) - m_startTime;
    qint64 elapsed = qint64(t) - m_startTime;
    if (m_reverse)
        elapsed = duration - elapsed;
    qint64 output = m_outputStart + std::min(elapsed, duration);
    output = std::max<qint64>(output, m_outputStart);
    return std::max<qint64>(output, 0);
}

} // namespace Zelvan::Util
