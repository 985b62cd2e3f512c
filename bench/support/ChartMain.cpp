// zqtutil-bench-chart <ratios.tsv> <chart.png>: draws the comparison ratios that the
// benchmark programs wrote (title, ours ns, peer ns, ratio, goal, met) as a bar chart, one
// bar per comparison with its goal marked, so a reader sees at a glance which goals hold.
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

struct Row
{
    QString title;
    double ratio;
    double goal;
};

// Keeps the title, ratio and goal of each line, in file order. A line with fewer than five fields
// is skipped, and a file that cannot be opened gives an empty list, so main reports both cases
// with the same message.
QList<Row> readRows(const QString& fileName)
{
    QList<Row> rows;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QStringList fields = stream.readLine().split('\t');
        if (fields.size() >= 5)
            rows.append({fields[0], fields[3].toDouble(), fields[4].toDouble()});
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QGuiApplication, which picks its platform plugin while it is
    // constructed; offscreen needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: zqtutil-bench-chart <ratios.tsv> <chart.png>\n");
        return 2;
    }
    const QList<Row> rows = readRows(QString::fromLocal8Bit(argv[1]));
    if (rows.isEmpty()) {
        std::fprintf(stderr, "zqtutil-bench-chart: no comparisons in %s\n", argv[1]);
        return 1;
    }

    QFont font("DejaVu Sans", 10);
    const QFontMetrics metrics(font);
    int labelWidth = 0;
    // Starting at 1.0 keeps the parity line inside the plot when every ratio and goal is lower.
    double largest = 1.0;
    for (const Row& row : rows) {
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(row.title));
        largest = std::max({largest, row.ratio, row.goal});
    }
    const int rowHeight = 28;
    const int margin = 16;
    const int plotWidth = 560;
    const int top = margin + rowHeight;
    const QSize size(margin * 3 + labelWidth + plotWidth + 60, top + rowHeight * rows.size() + margin * 2);
    // Pixels per unit of ratio, with a tenth to spare: if the largest value is 2.0, this is 560 /
    // 2.2, about 254.5, and the longest bar takes 509 of the 560 pixels.
    const double scale = plotWidth / (largest * 1.1);

    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it needs filling before anything is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    const int plotLeft = margin * 2 + labelWidth;
    painter.drawText(QRect(plotLeft, margin, plotWidth, rowHeight), Qt::AlignVCenter,
        QStringLiteral("ratio ZQtUtil / peer (lower is faster; | marks the goal)"));

    for (int index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        const int y = top + index * rowHeight;
        painter.setPen(Qt::black);
        painter.drawText(QRect(margin, y, labelWidth, rowHeight), Qt::AlignVCenter | Qt::AlignRight, row.title);
        // Green when the goal is met, a ratio equal to it included; red otherwise.
        const QColor colour = row.ratio <= row.goal ? QColor(0x43, 0xa0, 0x47) : QColor(0xe5, 0x39, 0x35);
        const QRectF bar(plotLeft, y + 5, row.ratio * scale, rowHeight - 10);
        painter.fillRect(bar, colour);
        const double goalX = plotLeft + row.goal * scale;
        painter.setPen(QPen(Qt::black, 2));
        // Three pixels taller than the bar at each end, so the mark shows even where the bar
        // covers its position.
        painter.drawLine(QPointF(goalX, y + 2), QPointF(goalX, y + rowHeight - 2));
        // The figure starts after the bar or the goal mark, whichever reaches further right, so
        // neither runs through it; the 60 extra pixels in the image's width make room for it.
        painter.drawText(QRectF(std::max(bar.right(), goalX) + 6, y, 60, rowHeight), Qt::AlignVCenter,
            QString::number(row.ratio, 'f', 2));
    }
    // The parity line: ratio 1.0.
    painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    painter.drawLine(QPointF(plotLeft + scale, top), QPointF(plotLeft + scale, top + rowHeight * rows.size()));
    // Painting must be finished before the image is saved.
    painter.end();

    if (!image.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "zqtutil-bench-chart: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
