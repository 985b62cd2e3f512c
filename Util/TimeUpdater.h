#pragma once

/// @file
/// A time text driven by a current time.

#include <Util/ZQtUtilExport.h>

#include <QObject>
#include <QPointer>
#include <QString>

class QTextDocument;

namespace Zelvan::Util {

/// Shows a time, computed from a current time (for example a timeline's or an animation's
/// "currentTime"), as the whole text of a document. All times are milliseconds. Over the
/// input range [startTime, endTime] the shown time runs from outputStart to outputStart +
/// (endTime - startTime), or back with `reverse`; outside it the shown time is held at the
/// ends, and it is never negative. The text is QTime(0, 0).addMSecs(shown).toString(format),
/// so it wraps after 24 hours. The document is written only when the text changes, so an
/// unchanged text costs no undo step and no change signal. The document's listeners may
/// destroy the updater or set its time again while it writes; the document itself must
/// not be deleted by them then (QTextDocument does not survive that: use deleteLater()).
class ZQTUTIL_EXPORT TimeUpdater : public QObject
{
    Q_OBJECT
    /// The current time in milliseconds, for animations: currentTime, setCurrentTime.
    Q_PROPERTY(int currentTime READ currentTime WRITE setCurrentTime)
public:
    /// A child of `document`, so it is deleted with it. Does not touch the document yet.
    /// With a null document (or once the document is gone) setCurrentTime only stores the time.
    TimeUpdater(
        int outputStart, int startTime, int endTime, const QString& format, QTextDocument* document, bool reverse);
    ~TimeUpdater() override;

    /// The last time given; initially startTime.
    int currentTime() const;
    /// Takes `t` as the current time and writes the document's text if it changes.
    void setCurrentTime(int t);

private:
    qint64 calculateOutputTime(int t) const;

    int m_currentTime;
    int m_outputStart;
    int m_startTime;
    int m_endTime;
    QString m_format;
    bool m_reverse;
    QPointer<QTextDocument> m_document;
};

} // namespace Zelvan::Util
