// "Don't ask again" against the registry key QSettings writes on Windows: answers this
// suite writes itself with RegSetValueExW, of every type, and values that QSettings would
// decode.
#include <Util/AlertBox.h>

#include "support/TestSandbox.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QSettings>

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using Zelvan::Util::AlertBox;

namespace {

// A serialized value as QSettings stores one that holds NULs: the UTF-16 units of its
// Latin-1 text, as REG_BINARY.
std::vector<BYTE> SerializedValue(const QByteArray& stream)
{
    const QString text = QLatin1String("@Variant(") + QString::fromLatin1(stream) + QLatin1Char(')');
    const auto* units = reinterpret_cast<const BYTE*>(text.utf16());
    return std::vector<BYTE>(units, units + text.size() * 2);
}

QByteArray BigEndian(quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, int(sizeof bytes));
}

std::vector<BYTE> Text(const wchar_t* text, std::size_t units)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(text);
    return std::vector<BYTE>(bytes, bytes + units * sizeof(wchar_t));
}

struct StoredCase
{
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
    QMessageBox::StandardButton kept;
};

// The answers live where QSettings() keeps them: under HKEY_CURRENT_USER\Software\<the
// test's organisation>\<application>, deleted when the test ends.
class AlertBoxOnWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName("ZQtUtil Tests " + ZQtUtilTest::currentTestId());
        ASSERT_TRUE(ZQtUtilTest::settingsStayInSandbox()) << QSettings().fileName().toStdString();
        m_store = QSettings().fileName().mid(QStringLiteral("\\HKEY_CURRENT_USER\\").size()).toStdWString();
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_store.c_str()); }

    void write(const std::wstring& subKey, const std::wstring& name, DWORD type, const std::vector<BYTE>& data) const
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (m_store + L"\\" + subKey).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &key, nullptr),
            ERROR_SUCCESS);
        const LSTATUS written = RegSetValueExW(key, name.c_str(), 0, type, data.data(), DWORD(data.size()));
        RegCloseKey(key);
        ASSERT_EQ(written, ERROR_SUCCESS);
    }

    std::wstring m_store;
};

} // namespace

TEST_F(AlertBoxOnWindows, AnswersAreReadAsRegistryTexts)
{
    const QByteArray nested = (BigEndian(QMetaType::QVariantList) + BigEndian(1)).repeated(100000);
    const StoredCase cases[] = {
        {"a text", REG_SZ, Text(L"Yes", 4), QMessageBox::Yes},
        {"a text without its NUL", REG_SZ, Text(L"No", 2), QMessageBox::No},
        {"an expandable text", REG_EXPAND_SZ, Text(L"Save", 5), QMessageBox::Save},
        {"a list of texts", REG_MULTI_SZ, Text(L"Yes\0No\0", 8), QMessageBox::NoButton},
        {"a number", REG_DWORD, {1, 0, 0, 0}, QMessageBox::NoButton},
        {"the text's bytes as binary data", REG_BINARY, Text(L"Yes", 3), QMessageBox::NoButton},
        {"a serialized list claiming 2^31 elements", REG_BINARY,
            SerializedValue(BigEndian(QMetaType::QVariantList) + BigEndian(0x7fffffff)), QMessageBox::NoButton},
        {"serialized lists nested 100,000 deep", REG_BINARY, SerializedValue(nested), QMessageBox::NoButton},
        {"a text longer than any answer", REG_SZ, Text(std::wstring(300, L'Y').c_str(), 301), QMessageBox::NoButton},
    };
    for (const StoredCase& row : cases) {
        SCOPED_TRACE(row.name);
        write(L"DontAskAgain", L"question", row.type, row.data);
        EXPECT_EQ(AlertBox::GetStoredAnswer("question"), row.kept);
    }
}

TEST_F(AlertBoxOnWindows, KeysAreReadWhereQSettingsWritesThem)
{
    // "/" separates sub-keys, a "\" in a name is stored as "/", and "Default" is the key's
    // unnamed value.
    const struct
    {
        const char* key;
        const wchar_t* subKey;
        const wchar_t* name;
    } cases[] = {
        {"quit/duringExport", L"DontAskAgain\\quit", L"duringExport"},
        {"back\\slash", L"DontAskAgain", L"back/slash"},
        {"outer/Default", L"DontAskAgain\\outer", L""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.key);
        write(row.subKey, row.name, REG_SZ, Text(L"No", 3));
        EXPECT_EQ(AlertBox::GetStoredAnswer(row.key), QMessageBox::No);
        // What QSettings itself reads there: the same place.
        EXPECT_EQ(QSettings().value(QStringLiteral("DontAskAgain/") + row.key).toString(), "No");
    }
}
