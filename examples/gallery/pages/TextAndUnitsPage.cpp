/*
 * Feeds what the user types into the library's formatting and conversion functions and shows the
 * results as they change. The size, duration and link demos keep their inputs in members, and each
 * has an update method that reads them all again; the rate and version demos need only local
 * widgets and lambdas. Input that cannot be converted to a size or a time of day gets an
 * explanation in place of a result.
 */
#include "pages/TextAndUnitsPage.h"

#include <Util/Conversions.h>
#include <Util/UnitsAndMeasures.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

using namespace Zelvan::Util;

namespace {

QLabel* resultLabel()
{
    auto* label = new QLabel;
    // All result labels share this object name, so it finds them as a group and not one alone.
    label->setObjectName("result");
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TextAndUnitsPage::TextAndUnitsPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(createSizeDemo());
    top->addWidget(createDurationDemo());
    layout->addLayout(top);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(createRatesDemo());
    bottom->addWidget(createLinksDemo());
    layout->addLayout(bottom);
    layout->addStretch();

    // The starting values are set before the signals are connected and so trigger no update; these
    // calls fill the results for the first time. They must follow the create methods, which make
    // the widgets they read.
    updateSize();
    updateDuration();
    updateLink();
}

QWidget* TextAndUnitsPage::createSizeDemo()
{
    auto* box = new QGroupBox(tr("File size"));
    auto* form = new QFormLayout(box);

    m_amount = new QLineEdit(QStringLiteral("1.5"));
    m_suffix = new QLineEdit(QStringLiteral("gb"));
    m_suffix->setPlaceholderText(tr("KB, MB, GB, TB"));
    m_suffix->setMaximumWidth(80);
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(m_suffix);
    form->addRow(tr("Size"), amountRow);
    m_bytes = new QLabel;
    form->addRow(QString(), m_bytes);

    m_precision = new QSpinBox;
    m_precision->setRange(-1, 6);
    m_precision->setValue(-1);
    // A spin box shows its special text at its minimum, so -1 reads "automatic" while value()
    // still returns -1, which goes to FormatFileSize as it is.
    m_precision->setSpecialValueText(tr("automatic"));
    form->addRow(tr("Digits after the point"), m_precision);

    m_minimumUnit = new QComboBox;
    // Units are stored as unsigned 64-bit numbers, and updateSize must read them back with the
    // same type before casting to SizeUnit. The step box below works alike with KiloSize.
    m_minimumUnit->addItem(tr("none"), QVariant::fromValue(qulonglong(SizeUnit::Bytes)));
    m_minimumUnit->addItem(QStringLiteral("KB"), QVariant::fromValue(qulonglong(SizeUnit::KB)));
    m_minimumUnit->addItem(QStringLiteral("MB"), QVariant::fromValue(qulonglong(SizeUnit::MB)));
    m_minimumUnit->addItem(QStringLiteral("GB"), QVariant::fromValue(qulonglong(SizeUnit::GB)));
    m_minimumUnit->addItem(QStringLiteral("TB"), QVariant::fromValue(qulonglong(SizeUnit::TB)));
    form->addRow(tr("Smallest unit"), m_minimumUnit);

    m_kilo = new QComboBox;
    m_kilo->addItem(tr("1024 (binary)"), QVariant::fromValue(qulonglong(KiloSize::Binary)));
    m_kilo->addItem(tr("1000 (decimal)"), QVariant::fromValue(qulonglong(KiloSize::Decimal)));
    form->addRow(tr("Step"), m_kilo);

    m_size = resultLabel();
    form->addRow(tr("FormatFileSize"), m_size);

    connect(m_amount, &QLineEdit::textChanged, this, &TextAndUnitsPage::updateSize);
    connect(m_suffix, &QLineEdit::textChanged, this, &TextAndUnitsPage::updateSize);
    // In Qt 5 this signal also has a QString overload, so the int one has to be picked by hand.
    connect(m_precision, qOverload<int>(&QSpinBox::valueChanged), this, &TextAndUnitsPage::updateSize);
    connect(m_minimumUnit, qOverload<int>(&QComboBox::currentIndexChanged), this, &TextAndUnitsPage::updateSize);
    connect(m_kilo, qOverload<int>(&QComboBox::currentIndexChanged), this, &TextAndUnitsPage::updateSize);
    return box;
}

QWidget* TextAndUnitsPage::createDurationDemo()
{
    auto* box = new QGroupBox(tr("Duration"));
    auto* form = new QFormLayout(box);

    m_seconds = new QDoubleSpinBox;
    m_seconds->setRange(-1e7, 1e7);
    // Must come before setValue: with the default of two decimals 3723.004 would be rounded to
    // 3723.00.
    m_seconds->setDecimals(6);
    m_seconds->setValue(3723.004);
    m_seconds->setSuffix(tr(" s"));
    form->addRow(tr("Seconds"), m_seconds);

    m_alwaysShowHours = new QCheckBox(tr("Always show hours"));
    form->addRow(QString(), m_alwaysShowHours);

    m_duration = resultLabel();
    form->addRow(tr("FormatDuration"), m_duration);
    m_timeOfDay = resultLabel();
    form->addRow(tr("As a time of day"), m_timeOfDay);

    connect(m_seconds, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &TextAndUnitsPage::updateDuration);
    connect(m_alwaysShowHours, &QCheckBox::toggled, this, &TextAndUnitsPage::updateDuration);
    return box;
}

QWidget* TextAndUnitsPage::createRatesDemo()
{
    auto* box = new QGroupBox(tr("Rates"));
    auto* form = new QFormLayout(box);

    auto* bitrate = new QSpinBox;
    bitrate->setRange(-100000000, 100000000);
    bitrate->setSingleStep(1000);
    bitrate->setValue(320000);
    bitrate->setSuffix(tr(" bit/s"));
    auto* bitrateText = resultLabel();
    form->addRow(tr("Bit rate"), bitrate);
    form->addRow(tr("FormatBitrate"), bitrateText);

    auto* sampleRate = new QSpinBox;
    sampleRate->setRange(0, 768000);
    sampleRate->setValue(48000);
    auto* sampleRateText = resultLabel();
    form->addRow(tr("Sample rate"), sampleRate);
    form->addRow(tr("FormatSampleRate"), sampleRateText);

    // Each lambda serves twice, as the slot for changes and as the direct call below that shows
    // the first result.
    const auto showBitrate = [bitrate, bitrateText] { bitrateText->setText(FormatBitrate(bitrate->value())); };
    const auto showSampleRate = [sampleRate, sampleRateText] {
        sampleRateText->setText(FormatSampleRate(sampleRate->value()));
    };
    connect(bitrate, qOverload<int>(&QSpinBox::valueChanged), this, showBitrate);
    connect(sampleRate, qOverload<int>(&QSpinBox::valueChanged), this, showSampleRate);
    showBitrate();
    showSampleRate();
    return box;
}

QWidget* TextAndUnitsPage::createLinksDemo()
{
    auto* box = new QGroupBox(tr("Links and versions"));
    auto* form = new QFormLayout(box);

    m_link = new QLineEdit(QStringLiteral("HTTP://example.org/help?next=http://example.org/start"));
    m_link->setCursorPosition(0);
    m_secure = new QCheckBox(tr("Secure links (https), for the whole process"));
    // Takes the current process-wide setting and is set before the connection, so opening the page
    // does not write the setting.
    m_secure->setChecked(GetDefaultSslUsage());
    m_linkResult = resultLabel();
    m_linkResult->setWordWrap(true);
    form->addRow(tr("Link"), m_link);
    form->addRow(QString(), m_secure);
    form->addRow(tr("ReplaceUrlProtocol"), m_linkResult);

    auto* version = new QLineEdit(QStringLiteral("21.3.0.0"));
    auto* versionText = resultLabel();
    form->addRow(tr("Version"), version);
    form->addRow(tr("As users see it"), versionText);

    connect(m_link, &QLineEdit::textChanged, this, &TextAndUnitsPage::updateLink);
    connect(m_secure, &QCheckBox::toggled, this, [this](bool secure) {
        // updateLink passes only the link, so the choice can reach the conversion only through the
        // process default; it has to be set first.
        SetDefaultSslUsage(secure);
        updateLink();
    });
    // Runs at each keystroke, so VersionFromString also gets half-typed and empty texts.
    const auto showVersion = [version, versionText] {
        versionText->setText(GenerateApplicationVisibleVersion(VersionFromString(version->text(), ".")));
    };
    connect(version, &QLineEdit::textChanged, this, showVersion);
    showVersion();
    return box;
}

void TextAndUnitsPage::updateSize()
{
    bool isNumber = false;
    const double amount = m_amount->text().toDouble(&isNumber);
    // Only the suffix scales the typed amount; with one that counts 1024, 1.5 becomes 1536 bytes.
    // The step box affects the formatted text alone.
    const double bytes = amount * double(SizeSuffixToMultipler(m_suffix->text()));
    // 2^64 itself is the first double out of range.
    if (!isNumber || !(bytes >= 0) || bytes >= 18446744073709551616.0) {
        m_bytes->setText(tr("Type a number from 0 up to 16 EiB, then a suffix."));
        m_size->clear();
        return;
    }
    // Rounds to the nearest byte, a half upwards: 2.5 becomes 3. The range test has to come first,
    // since converting a double outside the range of uint64_t is undefined.
    const auto size = uint64_t(std::floor(bytes + 0.5));
    m_bytes->setText(tr("%1 bytes (the suffix counts %2)")
                         .arg(qulonglong(size))
                         .arg(qlonglong(SizeSuffixToMultipler(m_suffix->text()))));
    m_size->setText(FormatFileSize(size, m_precision->value(), SizeUnit(m_minimumUnit->currentData().toULongLong()),
        KiloSize(m_kilo->currentData().toULongLong())));
}

void TextAndUnitsPage::updateDuration()
{
    // Rounded and not cut off, because the product may land just below the whole number. 3723.004
    // s becomes 3723004000 microseconds, which needs 64 bits.
    const auto microseconds = int64_t(std::llround(m_seconds->value() * 1e6));
    m_duration->setText(FormatDuration(microseconds, m_alwaysShowHours->isChecked()));
    try {
        // The division drops the fraction, so 3723004000 gives 3723 s, which is 01:02:03. The
        // box's limit of ten million seconds fits a 32-bit long. An empty result and the exception
        // are the two ways a duration turns out not to be a time of day, and each gets its own
        // text.
        const QString time = DurationInSecondsToString(long(microseconds / 1000000), QStringLiteral("hh:mm:ss"));
        m_timeOfDay->setText(time.isEmpty() ? tr("(a day or more: no time of day)") : time);
    } catch (const std::invalid_argument&) {
        m_timeOfDay->setText(tr("(negative: not a time of day)"));
    }
}

void TextAndUnitsPage::updateLink()
{
    m_linkResult->setText(ReplaceUrlProtocol(m_link->text()));
}
