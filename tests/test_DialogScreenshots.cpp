/*
 * Draws alert boxes and the validating input dialog in the showcase's look, then judges the
 * pictures by colour counts, mean colours, drawn edges and contrast. A test sets up a
 * ShowcaseLook, shows a dialog, has picture() wait for its size to settle and grab it, and hands
 * the image to the measuring helpers. The look is application-wide state, so it must be in place
 * before a dialog is built and is taken back afterwards. The screenshot tests share one light look
 * through their fixture, while the contrast test runs a table of dialog factories in a light and
 * in a dark look.
 */
#include <Util/AlertBox.h>
#include <Util/StyledPalette.h>
#include <Util/ValidationInputDialog.h>

#include "ColorScheme.h"
#include "support/DialogViews.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using Zelvan::Util::AlertBox;
using Zelvan::Util::ValidationInputDialog;

// The dialogs drawn as the showcase draws them: its style sheets and its icons (compiled in
// from its resources), its look chosen from the palette as it chooses it (ColorScheme.h).
// The checks are statistics of the pictures, not comparisons with stored ones.
namespace {

// A check that passes every text and leaves the message alone. It serves both as validator and as
// warning check where a test wants neither an error nor a warning.
bool accepts(const QString&, QString&)
{
    return true;
}

// The showcase's look for `palette`, set up as the showcase sets it up.
class ShowcaseLook
{
public:
    // The old palette is read in the initialiser, before the body replaces it. The palette is set
    // ahead of the sheet, and desktopPrefersDark() judges the palette passed in, so both come from
    // the same colours.
    explicit ShowcaseLook(const QPalette& palette) : m_previous(QApplication::palette())
    {
        QApplication::setPalette(palette);
        qApp->setStyleSheet(galleryStyleSheet(desktopPrefersDark(palette)));
        // The sheet chooses the link colour through the palette widget's properties.
        m_links.ensurePolished();
    }
    ~ShowcaseLook()
    {
        // The sheet goes back to none rather than to an earlier one, so looks must follow one
        // another and not be nested.
        qApp->setStyleSheet(QString());
        QApplication::setPalette(m_previous);
    }
    ShowcaseLook(const ShowcaseLook&) = delete;
    ShowcaseLook& operator=(const ShowcaseLook&) = delete;

private:
    // Taken at construction and put back by the destructor.
    const QPalette m_previous;
    Zelvan::Util::StyledPalette m_links;
};

class DialogScreenshots : public ::testing::Test
{
protected:
    // Built with the fixture, so the look is in place before a test body creates its dialogs and
    // outlives them. From the one button colour QPalette derives the other roles.
    ShowcaseLook m_look{QPalette(QColor(0xef, 0xef, 0xef))};
};

// Shows nothing itself: `widget` is shown by the caller. Waits until its size has held for
// a few passes of the event loop (layouts are fitted on later passes), then draws it.
QImage picture(QWidget* widget)
{
    // Only an expectation: if the window is not exposed in time, the failure is noted and a
    // picture is still taken.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
    QSize last;
    // Stops once three passes in a row find the size unchanged, or after 100 passes. A default
    // QSize is invalid, so the first pass cannot count as unchanged: sizes A, B, B, B, B end the
    // loop at the fifth pass.
    for (int pass = 0, unchanged = 0; pass < 100 && unchanged < 3; ++pass) {
        QTest::qWait(1);
        unchanged = widget->size() == last ? unchanged + 1 : 0;
        last = widget->size();
    }
    // One fixed format without transparency makes equal colours equal QRgb values, which the
    // counting and comparing below rely on.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Figures of one picture. The shares run from 0 to 1, the means from 0 to 255.
struct Statistics
{
    int distinctColours = 0;
    double commonestShare = 0; // of the most frequent colour
    double meanRed = 0, meanGreen = 0, meanBlue = 0;
    double reddishShare = 0; // pixels whose red clearly outweighs green and blue
};

// Gathers everything in one pass: a count per exact colour and sums per channel, which are divided
// by the number of pixels at the end. The image must hold at least one pixel.
Statistics statistics(const QImage& image)
{
    std::unordered_map<QRgb, int> counts;
    Statistics result;
    int reddish = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            ++counts[pixel];
            result.meanRed += qRed(pixel);
            result.meanGreen += qGreen(pixel);
            result.meanBlue += qBlue(pixel);
            // Red must lead both other channels by more than 60: (200, 100, 90) counts, (200, 150,
            // 90) does not, since 200 is not above 210.
            reddish += qRed(pixel) > qGreen(pixel) + 60 && qRed(pixel) > qBlue(pixel) + 60 ? 1 : 0;
        }
    }
    // Kept as a double so that the shares below are not cut to whole numbers: 30 of 120 pixels
    // give 0.25, not 0.
    const double total = double(image.width()) * image.height();
    int commonest = 0;
    for (const auto& [colour, count] : counts)
        commonest = std::max(commonest, count);
    result.distinctColours = int(counts.size());
    result.commonestShare = commonest / total;
    result.meanRed /= total;
    result.meanGreen /= total;
    result.meanBlue /= total;
    result.reddishShare = reddish / total;
    return result;
}

// Straight-line distance between the two mean colours: means that differ by 3, 4 and 0 are 5
// apart.
double meanColourDistance(const Statistics& a, const Statistics& b)
{
    return std::sqrt(std::pow(a.meanRed - b.meanRed, 2) + std::pow(a.meanGreen - b.meanGreen, 2)
        + std::pow(a.meanBlue - b.meanBlue, 2));
}

// The share of pixels, over the area both pictures cover, that differ.
double differingShare(const QImage& a, const QImage& b)
{
    // Dialogs may differ in size, so just the common area from the top left corner is compared.
    // Content that has merely moved counts as differing too.
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return double(differing) / (double(width) * height);
}

// Lower bounds that catch an empty or barely drawn picture before finer comparisons are made on
// it.
void expectDrawn(const QImage& image, const Statistics& stats)
{
    EXPECT_GE(image.width(), 200);
    EXPECT_GE(image.height(), 60);
    EXPECT_GE(stats.distinctColours, 24) << "text, icon and buttons are drawn";
    EXPECT_LT(stats.commonestShare, 0.95) << "not one flat colour";
}

} // namespace

// Title, text and button are the same at each level, so whatever differs between the pictures
// comes from the level alone.
TEST_F(DialogScreenshots, AlertBoxesAreDrawnAndDifferByLevel)
{
    const std::pair<const char*, AlertBox::Level> levels[] = {
        {"Information", AlertBox::Information},
        {"Error", AlertBox::Error},
        {"Question", AlertBox::Question},
    };
    std::vector<QImage> images;
    std::vector<Statistics> stats;
    for (const auto& [name, level] : levels) {
        SCOPED_TRACE(name);
        AlertBox box(level, "Same title", "The same text at every level.", QMessageBox::Ok);
        box.SetWidth(360);
        // The call has to come back while the box is open, because the picture is taken right
        // after it.
        box.Show(false);
        images.push_back(picture(&box));
        stats.push_back(statistics(images.back()));
        expectDrawn(images.back(), stats.back());
        EXPECT_GE(images.back().width(), 360) << "the minimum width holds";
    }
    // Compares each pair once: with three levels that is 0-1, 0-2 and 1-2.
    for (std::size_t a = 0; a < images.size(); ++a) {
        for (std::size_t b = a + 1; b < images.size(); ++b) {
            SCOPED_TRACE(std::string(levels[a].first) + " against " + levels[b].first);
            EXPECT_GT(meanColourDistance(stats[a], stats[b]), 8.0);
            EXPECT_GT(differingShare(images[a], images[b]), 0.5) << "the tint differs across the box";
        }
    }
}

TEST_F(DialogScreenshots, TheInputDialogShowsItsErrorState)
{
    // The validator's contract: false refuses the text and `message` says why. On acceptance the
    // message stays untouched.
    const auto refuseDoubleAt = [](const QString& text, QString& message) {
        if (!text.contains("@@"))
            return true;
        message = "Two at signs are one too many.";
        return false;
    };
    const auto noWarning = [](const QString&, QString&) { return true; };

    std::vector<QImage> images;
    std::vector<Statistics> stats;
    // The order matters: the accepted address becomes images[0], the refused one with "@@"
    // images[1].
    for (const char* text : {"jane.doe@mail.example.eu", "jane.doe@@example"}) {
        SCOPED_TRACE(text);
        ValidationInputDialog dialog("Newsletter", "Your e-mail address:", text, refuseDoubleAt, noWarning);
        dialog.setMinimumWidth(380);
        dialog.show();
        images.push_back(picture(&dialog));
        stats.push_back(statistics(images.back()));
        expectDrawn(images.back(), stats.back());
    }
    const QImage& normal = images[0];
    const QImage& error = images[1];
    EXPECT_GT(error.height(), normal.height()) << "the error label takes room";
    EXPECT_GT(differingShare(normal, error), 0.05);
    // Measured against the normal picture, which may hold some reddish pixels of its own. The
    // error state must add more than half a percent of the picture's pixels.
    EXPECT_GT(stats[1].reddishShare, stats[0].reddishShare + 0.005) << "the error state is drawn in red";
}

namespace {

// The first and the last column where `image` draws something other than `ground` within
// `rows`: how far what is drawn there stays from the left and from the right edge.
std::pair<int, int> drawnEdges(const QImage& image, const QRect& rows, QRgb ground)
{
    // These start values are replaced by the first drawn pixel. If nothing is drawn, both results
    // equal the image's width. In an image 100 wide with columns 10 to 79 drawn, the result is
    // {10, 20}.
    int first = image.width(), last = -1;
    // Of `rows` just the top and bottom are used, cut to the image. The columns are scanned over
    // the full width, so neighbours in the same rows count as well.
    for (int y = std::max(rows.top(), 0); y <= std::min(rows.bottom(), image.height() - 1); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != ground) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, image.width() - 1 - last};
}

} // namespace

TEST_F(DialogScreenshots, TheInputDialogKeepsItsMarginsRightToLeft)
{
    // How far the buttons and the field stay from the edges, leading edge first.
    std::vector<std::pair<int, int>> buttons, fields;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        ValidationInputDialog dialog("Save as", "File name:", "notes.txt", accepts, accepts);
        dialog.setLayoutDirection(direction);
        dialog.setMinimumWidth(380);
        dialog.show();
        const QImage image = picture(&dialog);
        // The corner pixel stands for the dialog's background; whatever has another colour counts
        // as drawn.
        const QRgb ground = image.pixel(0, 0);
        const QWidget* ok = dialog.findChild<QAbstractButton*>("okButton");
        const QWidget* field = dialog.findChild<QLineEdit*>("lineEdit");
        // mapTo() turns the widget's own origin into dialog coordinates, which are those of the
        // picture, however deep the widget is nested.
        std::pair<int, int> buttonEdges = drawnEdges(image, QRect(ok->mapTo(&dialog, QPoint()), ok->size()), ground);
        std::pair<int, int> fieldEdges =
            drawnEdges(image, QRect(field->mapTo(&dialog, QPoint()), field->size()), ground);
        // From right to left the leading edge is the right one. Swapping gives both directions the
        // same meaning: {20, 12} measured left and right becomes {12, 20}, leading and trailing.
        if (direction == Qt::RightToLeft) {
            std::swap(buttonEdges.first, buttonEdges.second);
            std::swap(fieldEdges.first, fieldEdges.second);
        }
        buttons.push_back(buttonEdges);
        fields.push_back(fieldEdges);
    }
    EXPECT_EQ(buttons[1], buttons[0]) << "the buttons are as far from the edges, mirrored";
    EXPECT_EQ(fields[1], fields[0]) << "the field too";
    EXPECT_GT(buttons[1].second, 0) << "the buttons keep off the window's edge";
}

// --- Every text of the dialogs readable in both looks

namespace {

// Tells whether a widget shows text whose contrast can be measured. Labels, buttons and line edits
// are known; another kind of widget, a hidden one or one with empty text, such as a label with
// just an icon, is passed over.
bool drawsText(const QWidget* widget)
{
    if (!widget->isVisible())
        return false;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().isEmpty();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return !button->text().isEmpty();
    if (const auto* field = qobject_cast<const QLineEdit*>(widget))
        return !field->text().isEmpty();
    return false;
}

// (Qt 6.4's Wayland client ends the process when it draws a focused empty line edit on a
// compositor without a seat, as headless Weston is: the refused text is not empty.)
bool refusesSlashes(const QString& text, QString& message)
{
    // The message is set on every call, also for accepted texts; the return value alone decides.
    message = "A name cannot hold a slash.";
    return !text.contains('/');
}

// Same contract as a validator, but used for the warning: "notes" has no dot and is warned about,
// "notes.txt" is not.
bool warnsWithoutExtension(const QString& name, QString& message)
{
    message = "Without an extension, other programs may not know how to open it.";
    return name.contains('.');
}

// Holds a factory rather than a dialog, because the table is set up before the application object
// exists and each dialog must be built under the look being tested.
struct ContrastRow
{
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
};

const ContrastRow s_dialogs[] = {
    {"information",
        [] { return std::make_unique<AlertBox>(AlertBox::Information, QString(), "The backup is complete."); }},
    {"error",
        [] {
            auto box = std::make_unique<AlertBox>(
                AlertBox::Error, QString(), "The disc is full.", QMessageBox::Retry | QMessageBox::Cancel);
            box->setInformativeText("Make room and try again.");
            return box;
        }},
    {"question",
        [] {
            auto box = std::make_unique<AlertBox>(
                AlertBox::Question, QString(), "Replace the backup?", QMessageBox::Yes | QMessageBox::No);
            box->addButton("Delete it", QMessageBox::DestructiveRole);
            return box;
        }},
    {"learn-more",
        [] {
            auto box = std::make_unique<AlertBox>(AlertBox::Information, QString(), "The backup is complete.");
            box->SetLearnMoreLink(R"(<a href="https://example.org/help">Learn more about backups</a>)");
            return box;
        }},
    {"dont-ask-again",
        [] {
            auto box = std::make_unique<AlertBox>(AlertBox::Question, QString(), "Save the playlist?",
                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
            box->setCheckBox(new QCheckBox("&Don't ask again"));
            return box;
        }},
    {"input",
        [] {
            return std::make_unique<ValidationInputDialog>(
                "Save as", "File name:", "notes.txt", refusesSlashes, accepts);
        }},
    {"input-refused",
        [] {
            return std::make_unique<ValidationInputDialog>("Save as", "File name:", "a/b", refusesSlashes, accepts);
        }},
    {"input-warning",
        [] {
            // "notes" passes the slash check but has no extension, so the warning is shown rather
            // than the error.
            return std::make_unique<ValidationInputDialog>(
                "Save as", "File name:", "notes", refusesSlashes, warnsWithoutExtension);
        }},
};

struct Look
{
    const char* name;
    QPalette palette;
};

} // namespace

TEST(DialogContrast, EveryTextIsReadableInBothLooks)
{
    if (!ZQtUtilTest::platformDrawsText())
        GTEST_SKIP() << "the offscreen platform of Qt for Windows has no fonts: it draws no text";
    const Look looks[] = {
        {"light", QPalette(QColor(0xef, 0xef, 0xef))},
        {"dark", ZQtUtilTest::darkPalette()},
    };
    for (const Look& look : looks) {
        // Lives for one pass of the outer loop. The dialogs are created and destroyed inside it,
        // and its end clears the way for the next look.
        const ShowcaseLook showcase(look.palette);
        for (const ContrastRow& row : s_dialogs) {
            SCOPED_TRACE(std::string(look.name) + " " + row.name);
            const std::unique_ptr<QDialog> dialog = row.make();
            if (auto* box = qobject_cast<AlertBox*>(dialog.get()))
                box->Show(false);
            else
                dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            // A field opens with its text selected: the selection's colours, then the text
            // itself on the field's ground.
            for (QLineEdit* field : dialog->findChildren<QLineEdit*>()) {
                EXPECT_GE(ZQtUtilTest::contrastRatio(field->palette().color(QPalette::HighlightedText),
                              field->palette().color(QPalette::Highlight)),
                    4.5)
                    << "the selected text";
                // Without this the picture would show the selected text again instead of the plain
                // text on the field's ground.
                field->deselect();
            }
            const QImage image = picture(dialog.get());
            int texts = 0;
            for (const QWidget* widget : dialog->findChildren<QWidget*>()) {
                if (!drawsText(widget))
                    continue;
                ++texts;
                SCOPED_TRACE(widget->objectName().toStdString() + " " + widget->metaObject()->className());
                // Inside its edges: a border is no text.
                const QRect inside =
                    QRect(widget->mapTo(dialog.get(), QPoint()), widget->size()).adjusted(3, 3, -3, -3);
                EXPECT_GE(ZQtUtilTest::textContrast(image, inside), 4.5);
            }
            // Without a lower bound on the texts found, a dialog in which none was recognised
            // would pass unmeasured.
            EXPECT_GE(texts, 2) << "the dialog's texts were looked at";
        }
    }
}
