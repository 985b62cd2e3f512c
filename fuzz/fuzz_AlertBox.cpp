// "Don't ask again" of the alert box on keys, buttons and answers from the input, and on
// settings files of arbitrary bytes: an answer is kept exactly when the box closes ticked
// with a standard button other than Cancel that the rule allows, is read back under its key
// (slashes doubled or at the ends naming the same key) until it or an outer key is
// forgotten, and a box answers by itself exactly when it has the kept button and its rule
// allows it; whatever a settings file holds, the kept answer is NoButton or a standard
// button other than Cancel, and a value that QSettings would decode (a serialized value of
// any bytes) is never read as an answer, nor decoded.
#include "FuzzInput.h"
#include "FuzzSandbox.h"

#include <Util/AlertBox.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>

using Zelvan::Util::AlertBox;

namespace {

const QMessageBox::StandardButton s_buttons[] = {QMessageBox::Ok, QMessageBox::Save, QMessageBox::SaveAll,
    QMessageBox::Open, QMessageBox::Yes, QMessageBox::YesToAll, QMessageBox::No, QMessageBox::NoToAll,
    QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore, QMessageBox::Close, QMessageBox::Cancel,
    QMessageBox::Discard, QMessageBox::Help, QMessageBox::Apply, QMessageBox::Reset, QMessageBox::RestoreDefaults};
constexpr int s_buttonCount = int(sizeof(s_buttons) / sizeof(s_buttons[0]));

QMessageBox::StandardButtons buttonsOf(FuzzInput& input)
{
    QMessageBox::StandardButtons buttons;
    const uint32_t bits = input.number<uint32_t>();
    for (int i = 0; i < s_buttonCount; ++i) {
        if (bits & (1u << i))
            buttons |= s_buttons[i];
    }
    return buttons ? buttons : QMessageBox::Ok;
}

QMessageBox::StandardButton oneOf(FuzzInput& input, QMessageBox::StandardButtons buttons)
{
    QList<QMessageBox::StandardButton> present;
    for (QMessageBox::StandardButton button : s_buttons) {
        if (buttons & button)
            present << button;
    }
    return present.at(input.number<uint8_t>() % present.size());
}

bool validUtf16(const QString& text)
{
    return QString::fromUtf8(text.toUtf8()) == text;
}

// A key as QSettings reads it: no doubled slashes, none at the ends.
QString normalized(const QString& key)
{
    return key.split('/', Qt::SkipEmptyParts).join('/');
}

// The rule, from the box's own view of the button's role.
bool allowed(const QMessageBox& box, QMessageBox::StandardButton answer, AlertBox::StoredAnswers stored)
{
    if (!box.button(answer) || answer == QMessageBox::Cancel)
        return false;
    const QMessageBox::ButtonRole role = box.buttonRole(box.button(answer));
    return stored == AlertBox::StoredAnswers::AnyButCancel
        || (role != QMessageBox::DestructiveRole && role != QMessageBox::ResetRole);
}

// Shows a box offering "Don't ask again" under `key`; whether it answered by itself, and with what.
std::pair<bool, QMessageBox::StandardButton> showBox(
    const QString& key, QMessageBox::StandardButtons buttons, AlertBox::StoredAnswers stored)
{
    AlertBox box(AlertBox::Question, QString(), "?", buttons);
    box.SetDontAskAgain(key, stored);
    int finishedWith = -1;
    QObject::connect(&box, &QDialog::finished, [&](int result) { finishedWith = result; });
    box.Show(false);
    const bool answeredAlone = !box.isVisible();
    QCoreApplication::processEvents();
    FUZZ_REQUIRE(answeredAlone == (finishedWith != -1));
    return {answeredAlone, QMessageBox::StandardButton(finishedWith)};
}

std::string configFolder()
{
    return FuzzSandbox::instance().join(FuzzSandbox::instance().root(), {"config"});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The settings only: the fonts' configuration stays where it was, as it reads itself
    // again when the folders it watches change.
    std::filesystem::create_directory(configFolder());
    setenv("XDG_CONFIG_HOME", configFolder().c_str(), 1);
    static int argc = 1;
    static char name[] = "fuzz_AlertBox";
    static char* argv[] = {name, nullptr};
    static QApplication* s_application = new QApplication(argc, argv);
    (void)s_application;
    // Fonts, styles and the settings keep what they load on first use: that happens here,
    // so that libFuzzer's leak check of each input sees only what the input did.
    AlertBox warmUp(AlertBox::Question, QString(), "?", QMessageBox::Yes | QMessageBox::No);
    warmUp.SetDontAskAgain("warm-up");
    warmUp.Show(false);
    QCoreApplication::processEvents();
    warmUp.button(QMessageBox::Yes)->click();
    AlertBox::ForgetAllAnswers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // QSettings keeps files it read; every input gets an organisation of its own.
    static unsigned long s_run = 0;
    const QString organization = QStringLiteral("Org%1").arg(++s_run);
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName("App");
    const std::string folder = FuzzSandbox::instance().join(configFolder(), {organization.toStdString()});
    std::filesystem::remove_all(folder);

    FuzzInput input(data, size);
    if (input.flag()) {
        // Arbitrary bytes as the application's settings file.
        std::filesystem::create_directory(folder);
        const std::string file = FuzzSandbox::instance().join(folder, {"App.conf"});
        const std::string contents = input.bytes(2048);
        FUZZ_REQUIRE(FuzzSandbox::writeFile(file, contents));
        const QString key = input.utf16(16);
        const QMessageBox::StandardButton kept = AlertBox::GetStoredAnswer(key);
        FUZZ_REQUIRE(kept == QMessageBox::NoButton
            || (kept != QMessageBox::Cancel
                && std::find(std::begin(s_buttons), std::end(s_buttons), kept) != std::end(s_buttons)));
        const QMessageBox::StandardButtons buttons = buttonsOf(input);
        const auto stored =
            input.flag() ? AlertBox::StoredAnswers::NonDestructive : AlertBox::StoredAnswers::AnyButCancel;
        const AlertBox probe(AlertBox::Question, QString(), "?", buttons);
        const bool expected = kept != QMessageBox::NoButton && allowed(probe, kept, stored);
        const auto [alone, answer] = showBox(key, buttons, stored);
        FUZZ_REQUIRE(alone == expected);
        FUZZ_REQUIRE(!alone || answer == kept);

        if (input.flag()) {
            // The answer stored as a serialized value: no answer, whatever the bytes claim.
            static const char* const s_serialized[] = {
                "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point(", "@Invalid("};
            std::string value = s_serialized[input.number<uint8_t>() % std::size(s_serialized)] + input.bytes(512);
            // On one line, so that no later line of the same key takes its place.
            value.erase(
                std::remove_if(value.begin(), value.end(), [](char c) { return c == '\n' || c == '\r'; }), value.end());
            FUZZ_REQUIRE(FuzzSandbox::writeFile(file, "[DontAskAgain]\nquestion=" + value + ")\n"));
            FUZZ_REQUIRE(AlertBox::GetStoredAnswer("question") == QMessageBox::NoButton);
            FUZZ_REQUIRE(!showBox("question", buttons, stored).first);
        }
        return 0;
    }

    // Boxes answered one after another, against a model of what is kept.
    std::map<QString, QMessageBox::StandardButton> model;
    for (int count = input.number<uint8_t>() % 6; count > 0; --count) {
        const QString key = input.utf16(8);
        const QMessageBox::StandardButtons buttons = buttonsOf(input);
        const QMessageBox::StandardButton answer = oneOf(input, buttons);
        const bool tick = input.flag();
        const auto stored =
            input.flag() ? AlertBox::StoredAnswers::NonDestructive : AlertBox::StoredAnswers::AnyButCancel;
        if (!validUtf16(key))
            continue;
        const QString where = normalized(key);

        AlertBox box(AlertBox::Question, QString(), "?", buttons);
        box.SetDontAskAgain(key, stored);
        FUZZ_REQUIRE((box.checkBox() != nullptr) == !where.isEmpty());
        const auto found = model.find(where);
        const bool answersAlone = found != model.end() && allowed(box, found->second, stored);
        box.Show(false);
        FUZZ_REQUIRE(box.isVisible() == !answersAlone);
        if (answersAlone || where.isEmpty())
            continue;
        box.checkBox()->setChecked(tick);
        box.button(answer)->click();
        if (tick && allowed(box, answer, stored))
            model[where] = answer;
    }
    if (input.flag()) {
        const QString forgotten = normalized(input.utf16(8));
        if (!validUtf16(forgotten))
            return 0;
        AlertBox::ForgetAnswer(forgotten);
        for (auto it = model.begin(); it != model.end();) {
            const bool inside =
                !forgotten.isEmpty() && (it->first == forgotten || it->first.startsWith(forgotten + '/'));
            it = inside ? model.erase(it) : std::next(it);
        }
    }
    for (const auto& [key, answer] : model)
        FUZZ_REQUIRE(AlertBox::GetStoredAnswer(key) == answer);
    return 0;
}
