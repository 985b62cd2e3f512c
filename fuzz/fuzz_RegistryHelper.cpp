// The registry reader on stores written from the input inside the sandbox (its
// XDG_CONFIG_HOME and two XDG_CONFIG_DIRS folders). Texts an application wrote through
// QSettings are read back through their key paths exactly, from the first store that has
// them as a text (values of other types are passed over), cut at a NUL and left out
// beyond 260 characters. A store of arbitrary bytes never crashes the reader nor gives
// more than 260 characters; where QSettings can read the file without decoding values
// (which it would do for the input too, with no limit), the reader gives the text
// QSettings reads from that file at that group, or nothing for a value of another type.
#include "FuzzInput.h"
#include "FuzzSandbox.h"

#include <Util/RegistryHelper.h>

#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringList>
#include <QVariant>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

using Zelvan::Util::RegistryHelper;

namespace {

enum Store { User, FirstMachineFolder, SecondMachineFolder, StoreCount };

const char* const s_folders[] = {"user", "machine1", "machine2"};

std::string folderOf(Store store)
{
    return FuzzSandbox::instance().join(FuzzSandbox::instance().root(), {s_folders[store]});
}

// A key or group name: text from the input without the separators of either side.
QString keyName(FuzzInput& input)
{
    QString name = input.utf16(12);
    name.remove('/').remove('\\');
    return name;
}

bool validUtf16(const QString& text)
{
    return QString::fromUtf8(text.toUtf8()) == text;
}

// Whether QSettings could decode a value of the file: every form it decodes holds a "(",
// which only a "(" or a numeric escape can give.
bool decodable(const std::string& contents)
{
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const char c = contents[i];
        if (c == '(')
            return true;
        if (c == '\\' && i + 1 < contents.size()
            && (contents[i + 1] == 'x' || (contents[i + 1] >= '0' && contents[i + 1] <= '7')))
            return true;
    }
    return false;
}

// A value that is no text, of a kind the input picks.
QVariant otherValue(FuzzInput& input)
{
    switch (input.number<uint8_t>() % 6) {
    case 0:
        return QStringList{input.utf16(8), input.utf16(8)};
    case 1:
        return QVariantList{input.number<int>(), input.utf16(8)};
    case 2:
        return QRect(input.number<int8_t>(), input.number<int8_t>(), input.number<int8_t>(), input.number<int8_t>());
    case 3:
        return QSize(input.number<int8_t>(), input.number<int8_t>());
    case 4:
        return QPoint(input.number<int8_t>(), input.number<int8_t>());
    default:
        return QVariant();
    }
}

// The registry path's text for `groups` of application `app`, with the separators and the
// case of SOFTWARE as the input likes them.
QString registryPath(FuzzInput& input, const QString& organization, const QString& app, const QStringList& groups)
{
    const QString separator = input.flag() ? QStringLiteral("\\\\") : QStringLiteral("\\");
    const QString software = input.flag() ? QStringLiteral("software") : QStringLiteral("SOFTWARE");
    QStringList parts{software, organization, app};
    parts += groups;
    return (input.flag() ? separator : QString()) + parts.join(separator) + (input.flag() ? separator : QString());
}

QString cut(QString text)
{
    const int nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

struct Written
{
    bool text[StoreCount] = {};
    QString value[StoreCount];
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const FuzzSandbox& sandbox = FuzzSandbox::instance();
    for (int store = 0; store < StoreCount; ++store)
        std::filesystem::create_directory(folderOf(Store(store)));
    setenv("XDG_CONFIG_HOME", folderOf(User).c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (folderOf(FirstMachineFolder) + ':' + folderOf(SecondMachineFolder)).c_str(), 1);
    setenv("HOME", sandbox.root().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // QSettings keeps files it read; every input gets an organisation of its own.
    static unsigned long s_run = 0;
    const QString organization = QStringLiteral("Org%1").arg(++s_run);
    const std::string organizationName = organization.toStdString();
    const QString app = QStringLiteral("App");
    for (int store = 0; store < StoreCount; ++store)
        std::filesystem::remove_all(FuzzSandbox::instance().join(folderOf(Store(store)), {organizationName}));

    FuzzInput input(data, size);
    const auto flags =
        RegistryHelper::AccessFlags(input.number<int>()) | RegistryHelper::CurrentUser | RegistryHelper::LocalMachine;

    if (input.flag()) {
        // Arbitrary bytes as the current user's store.
        const std::string folder = FuzzSandbox::instance().join(folderOf(User), {organizationName});
        std::filesystem::create_directory(folder);
        const std::string file = FuzzSandbox::instance().join(folder, {"App.conf"});
        const std::string contents = input.bytes(2048);
        FUZZ_REQUIRE(FuzzSandbox::writeFile(file, contents));

        QStringList groups;
        for (int count = input.number<uint8_t>() % 3; count > 0; --count)
            groups << keyName(input);
        groups.removeAll(QString());
        const QString name = keyName(input);
        const QString path = registryPath(input, organization, app, groups);
        const QString found = RegistryHelper({path}, flags).GetValue(name);
        FUZZ_REQUIRE(found.size() <= 260 && !found.contains(QChar(0)));

        if (decodable(contents))
            return 0;
        const QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
        const QString key = (groups + QStringList(name)).join('/');
        QString expected;
        if (!name.isEmpty() && settings.contains(key) && settings.value(key).userType() == QMetaType::QString)
            expected = cut(settings.value(key).toString());
        FUZZ_REQUIRE(found == (expected.size() <= 260 ? expected : QString()));
        return 0;
    }

    // Values written by an application, each into one of the stores.
    std::map<QStringList, Written> written;
    for (int count = input.number<uint8_t>() % 6; count > 0; --count) {
        const Store store = Store(input.number<uint8_t>() % StoreCount);
        QStringList key;
        for (int groups = input.number<uint8_t>() % 3; groups > 0; --groups)
            key << keyName(input);
        key << keyName(input);
        key.removeAll(QString());
        const bool text = input.number<uint8_t>() % 4 != 0;
        QString value = input.utf16(input.flag() ? 300 : 20);
        if (key.isEmpty() || !validUtf16(key.join(QString())) || !validUtf16(value))
            continue;
        std::unique_ptr<QSettings> settings = store == User
            ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organization, app)
            : std::make_unique<QSettings>(
                QString::fromStdString(folderOf(store)) + '/' + organization + '/' + app + ".conf",
                QSettings::NativeFormat);
        settings->setValue(key.join('/'), text ? QVariant(value) : otherValue(input));
        settings->sync();
        FUZZ_REQUIRE(settings->status() == QSettings::NoError);
        written[key].text[store] = text;
        written[key].value[store] = value;
    }

    for (const auto& [key, places] : written) {
        const QString path = registryPath(input, organization, app, key.mid(0, key.size() - 1));
        // The user's store first; then the machine folder that has the value as a text
        // decides.
        QString expected;
        if (places.text[User] && cut(places.value[User]).size() <= 260) {
            expected = cut(places.value[User]);
        } else {
            for (const Store store : {FirstMachineFolder, SecondMachineFolder}) {
                if (places.text[store]) {
                    const QString text = cut(places.value[store]);
                    expected = text.size() <= 260 ? text : QString();
                    break;
                }
            }
        }
        FUZZ_REQUIRE(RegistryHelper({path}, flags).GetValue(key.last()) == expected);
    }
    return 0;
}
