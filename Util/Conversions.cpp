/*
 * Converts between Qt and standard types, and holds one process-wide atomic flag that picks the
 * scheme ReplaceUrlProtocol writes. The text conversions end at the first zero byte, while the
 * byte-vector ones carry the full length. The version functions only convert their text arguments
 * and results, leaving parsing and formatting to Zelvan::Core::Util.
 */
#include "Util/Conversions.h"

#include <atomic>
#include <cstring>

namespace Zelvan::Util {

namespace {

std::atomic<bool> defaultSslUsage{true};

const QString s_httpPrefix = QStringLiteral("http://");
const QString s_httpsPrefix = QStringLiteral("https://");

} // namespace

std::string QStringToUtf8(const QString& text)
{
    // The named QByteArray keeps the buffer alive while strlen and the copy read it. A null
    // QString gives an empty string, because constData() still points to a terminated text.
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), std::strlen(utf8.constData()));
}

QString Utf8ToQString(const std::string& text)
{
    return QString::fromUtf8(text.c_str(), int(std::strlen(text.c_str())));
}

std::vector<unsigned char> QByteArrayToVectorByte(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    return std::vector<unsigned char>(data, data + bytes.size());
}

QByteArray VectorByteToQByteArray(const std::vector<unsigned char>& bytes)
{
    if (bytes.empty())
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

QTime AvTimeToQTime(int64_t avTime)
{
    // Reduced modulo one day before narrowing, so that any value wraps as QTime::addMSecs
    // would with unbounded arithmetic.
    constexpr int64_t msecsPerDay = 24LL * 60 * 60 * 1000;
    // Division and remainder both truncate toward zero and keep the sign, and addMSecs then wraps
    // a negative value backwards: -1,500 becomes -1 ms and gives 23:59:59.999, while -999 becomes
    // 0 and stays at midnight.
    const int64_t msecs = (avTime / 1000) % msecsPerDay;
    return QTime(0, 0, 0, 0).addMSecs(int(msecs));
}

int64_t QTimeToAvTime(QTime time)
{
    // Widened to 64 bits because the result outgrows an int: 23:59:59.999 gives 86,399,999,000.
    const int64_t seconds = (int64_t(time.hour()) * 60 + time.minute()) * 60 + time.second();
    return seconds * 1000000 + int64_t(time.msec()) * 1000;
}

Zelvan::Core::Version VersionFromString(const QString& text, const QString& separator)
{
    return Zelvan::Core::Util::VersionFromString(text.toStdString(), separator.toStdString());
}

Zelvan::Core::Version ShrinkVersionFromString(const QString& text, int count, const QString& separator)
{
    return Zelvan::Core::Util::ShrinkVersionFromString(text.toStdString(), count, separator.toStdString());
}

QString VersionToString(
    const Zelvan::Core::Version& version, Zelvan::Core::Util::VersionToStringDetail detail, const QString& separator)
{
    return QString::fromStdString(Zelvan::Core::Util::VersionToString(version, int(detail), separator.toStdString()));
}

QString GenerateApplicationVisibleVersion(const Zelvan::Core::Version& version)
{
    return VersionToString(version, Zelvan::Core::Util::VersionToStringDetail(0), QStringLiteral("."));
}

bool GetDefaultSslUsage()
{
    return defaultSslUsage.load();
}

void SetDefaultSslUsage(bool useSsl)
{
    defaultSslUsage.store(useSsl);
}

QString ReplaceUrlProtocol(QString url)
{
    if (defaultSslUsage.load())
        return url.replace(s_httpPrefix, s_httpsPrefix, Qt::CaseInsensitive);
    return url.replace(s_httpsPrefix, s_httpPrefix, Qt::CaseInsensitive);
}

} // namespace Zelvan::Util
