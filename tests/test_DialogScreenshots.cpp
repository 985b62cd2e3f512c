/*
 * Draws alert boxes and the input dialog under the showcase style sheet and judges the pictures by
 * numbers. Each dialog is shown, left to settle, grabbed as an image and reduced to colour
 * statistics. A first check rules out blank or flat pictures; then pictures are compared in pairs,
 * to show that alert levels look different and that a refused input is visibly marked. The
 * thresholds are loose bounds, so fonts and rendering may vary somewhat.
 */
#include <Util/AlertBox.h>
#include <Util/ValidationInputDialog.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_map>

using Zelvan::Util::AlertBox;
using Zelvan::Util::ValidationInputDialog;

// The dialogs drawn as the showcase draws them: its style sheet (read from the source tree,
// ZQTUTIL_GALLERY_STYLE_SHEET) and its icons (compiled in from messagebox.qrc). The checks
// are statistics of the pictures, not comparisons with stored ones.
namespace {

// The sheet is set on the application and so affects all its widgets; TearDown clears it to keep
// it out of other tests.
class DialogScreenshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile sheet(QStringLiteral(ZQTUTIL_GALLERY_STYLE_SHEET));
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly)) << ZQTUTIL_GALLERY_STYLE_SHEET;
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }
    void TearDown() override { qApp->setStyleSheet(QString()); }
};

// Shows nothing itself: `widget` is shown by the caller. Waits until its size has held for
// a few passes of the event loop (layouts are fitted on later passes), then draws it.
QImage picture(QWidget* widget)
{
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns an image.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
    QSize last;
    // The size must match the previous pass three times running, and a change resets the count.
    // `last` starts as an invalid size, so the first pass never counts and at least four are
    // needed. After 100 passes the widget is drawn as it is.
    for (int pass = 0, unchanged = 0; pass < 100 && unchanged < 3; ++pass) {
        QTest::qWait(1);
        unchanged = widget->size() == last ? unchanged + 1 : 0;
        last = widget->size();
    }
    // RGB32 has a fixed alpha byte, so comparing pixels later compares colour alone.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Shares run from 0 to 1 and means from 0 to 255.
struct Statistics
{
    int distinctColours = 0;
    double commonestShare = 0; // of the most frequent colour
    double meanRed = 0, meanGreen = 0, meanBlue = 0;
    double reddishShare = 0; // pixels whose red clearly outweighs green and blue
};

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
            // 90) does not.
            reddish += qRed(pixel) > qGreen(pixel) + 60 && qRed(pixel) > qBlue(pixel) + 60 ? 1 : 0;
        }
    }
    // The mean fields hold plain sums until they are divided below. The image must have at least
    // one pixel, since everything is divided by this total.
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

double meanColourDistance(const Statistics& a, const Statistics& b)
{
    return std::sqrt(std::pow(a.meanRed - b.meanRed, 2) + std::pow(a.meanGreen - b.meanGreen, 2)
        + std::pow(a.meanBlue - b.meanBlue, 2));
}

// The share of pixels, over the area both pictures cover, that differ.
double differingShare(const QImage& a, const QImage& b)
{
    // The pictures are laid over each other at the top left corner, so extra rows or columns of
    // the larger one are ignored and a difference in size does not count by itself.
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return double(differing) / (double(width) * height);
}

// The lower bounds catch a dialog that collapsed or was grabbed before its content was painted.
void expectDrawn(const QImage& image, const Statistics& stats)
{
    EXPECT_GE(image.width(), 200);
    EXPECT_GE(image.height(), 60);
    EXPECT_GE(stats.distinctColours, 24) << "text, icon and buttons are drawn";
    EXPECT_LT(stats.commonestShare, 0.95) << "not one flat colour";
}

} // namespace

TEST_F(DialogScreenshots, AlertBoxesAreDrawnAndDifferByLevel)
{
    const std::pair<const char*, AlertBox::Level> levels[] = {
        {"Information", AlertBox::Information},
        {"Error", AlertBox::Error},
        {"Question", AlertBox::Question},
    };
    // Both vectors are filled in the order of `levels`, and the pair loop relies on the shared
    // index.
    std::vector<QImage> images;
    std::vector<Statistics> stats;
    for (const auto& [name, level] : levels) {
        SCOPED_TRACE(name);
        // Title, text and button are the same at every level, so differences between the pictures
        // come from the level.
        AlertBox box(level, "Same title", "The same text at every level.", QMessageBox::Ok);
        box.SetWidth(360);
        box.Show(false);
        images.push_back(picture(&box));
        stats.push_back(statistics(images.back()));
        expectDrawn(images.back(), stats.back());
        EXPECT_GE(images.back().width(), 360) << "the minimum width holds";
    }
    // Starting b at a + 1 takes each pair once: (0,1), (0,2) and (1,2).
    for (std::size_t a = 0; a < images.size(); ++a) {
        for (std::size_t b = a + 1; b < images.size(); ++b) {
            SCOPED_TRACE(std::string(levels[a].first) + " against " + levels[b].first);
            // Distance on the 0 to 255 scale: means that differ by 5 in all three channels give
            // about 8.7 and pass, by 4 about 6.9 and fail.
            EXPECT_GT(meanColourDistance(stats[a], stats[b]), 8.0);
            EXPECT_GT(differingShare(images[a], images[b]), 0.5) << "the tint differs across the box";
        }
    }
}

TEST_F(DialogScreenshots, TheInputDialogShowsItsErrorState)
{
    // Returning false refuses the text, and `message` then carries the reason to show.
    const auto refuseDoubleAt = [](const QString& text, QString& message) {
        if (!text.contains("@@"))
            return true;
        message = "Two at signs are one too many.";
        return false;
    };
    const auto noWarning = [](const QString&, QString&) { return true; };

    std::vector<QImage> images;
    std::vector<Statistics> stats;
    // The text is passed in at construction and no key is pressed, so the refused one must show
    // its error from the start.
    for (const char* text : {"jane.doe@mail.example.eu", "jane.doe@@example"}) {
        SCOPED_TRACE(text);
        ValidationInputDialog dialog("Newsletter", "Your e-mail address:", text, refuseDoubleAt, noWarning);
        // The same minimum width for both keeps the two layouts comparable when they are laid over
        // each other.
        dialog.setMinimumWidth(380);
        dialog.show();
        images.push_back(picture(&dialog));
        stats.push_back(statistics(images.back()));
        expectDrawn(images.back(), stats.back());
    }
    const QImage& normal = images[0];
    const QImage& error = images[1];
    EXPECT_GT(error.height(), normal.height()) << "the error label takes room";
    // A low bound, since title, prompt and buttons may look alike in both states.
    EXPECT_GT(differingShare(normal, error), 0.05);
    // Half a percentage point more red: in a picture of 380 by 200 pixels that is 380 pixels. Each
    // share refers to its own picture, so the taller error dialog needs proportionally more.
    EXPECT_GT(stats[1].reddishShare, stats[0].reddishShare + 0.005) << "the error state is drawn in red";
}
