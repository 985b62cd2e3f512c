// Text, byte and time conversions and the link scheme switch on arbitrary input: no crash,
// no undefined behaviour, and the results keep their promises.
#include "FuzzInput.h"

#include <Util/Conversions.h>

#include <cstdlib>

using namespace Zelvan::Util;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Values are taken front to back, so reordering the reads below changes what a saved input
    // means.
    FuzzInput input(data, size);

    const std::string utf8 = input.bytes(256);
    const QString fromUtf8 = Utf8ToQString(utf8);
    require(!fromUtf8.contains(QChar(0)));
    require(QStringToUtf8(fromUtf8).find('\0') == std::string::npos);

    const QString text = input.utf16(256);
    const std::string toUtf8 = QStringToUtf8(text);
    require(toUtf8.find('\0') == std::string::npos);
    // With no U+0000, indexOf gives -1 and left(-1) keeps the whole text; "ab\0c" is cut to "ab".
    // The expected side makes its own trip through UTF-8 because a lone surrogate does not survive
    // one.
    require(Utf8ToQString(toUtf8) == QString::fromUtf8(text.left(text.indexOf(QChar(0))).toUtf8()));

    const QByteArray bytes = QByteArray::fromStdString(input.bytes(64));
    require(VectorByteToQByteArray(QByteArrayToVectorByte(bytes)) == bytes);

    const int64_t avTime = input.number<int64_t>();
    const QTime time = AvTimeToQTime(avTime);
    require(time.isValid());
    // Compared from the QTime on, since an arbitrary 64-bit count need not come back unchanged.
    require(AvTimeToQTime(QTimeToAvTime(time)) == time);

    SetDefaultSslUsage(input.flag());
    const QString link = ReplaceUrlProtocol(input.utf16(128));
    const QString unwanted = GetDefaultSslUsage() ? QStringLiteral("http://") : QStringLiteral("https://");
    require(!link.contains(unwanted, Qt::CaseInsensitive));
    return 0;
}
