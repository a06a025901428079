#include "window/WindowLook.h"

#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

// The program's icons in share/icons, as the desktop's theme gets them, and the window's own
// copy of them, built in as pixels (src/window/DiceIcons.h, written by tools/icon-header).
class TestIcons final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void themeHasEverySize_data();
    void themeHasEverySize();
    void windowIconIsTheThemes_data();
    void windowIconIsTheThemes();
};

namespace {
const QString share = QStringLiteral(KINSMITH_SHARE);

QString themeIcon(int size)
{
    return share + u"/icons/%1x%1/simple-kinsmith.png"_s.arg(size);
}

// Compared premultiplied, as a pixmap keeps them: the same pixels give the same values.
QImage pixelsOf(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

// 16 and 32 pixels drawn by hand, 48 and up rendered from the drawing (tools/render-icons);
// software centres take 64 pixels or more.
void TestIcons::themeHasEverySize_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 64, 128, 256})
        QTest::addRow("%d", size) << size;
}

void TestIcons::themeHasEverySize()
{
    QFETCH(int, size);
    const QImage image(themeIcon(size));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0); // drawn on a transparent ground
    QVERIFY(QFileInfo(share + u"/icons/scalable/simple-kinsmith.svg"_s).isFile());
}

// The window's icon from the start on is the theme's at every size it carries, so that a
// stale DiceIcons.h shows here: run tools/icon-header after changing a PNG.
void TestIcons::windowIconIsTheThemes_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 64})
        QTest::addRow("%d", size) << size;
}

void TestIcons::windowIconIsTheThemes()
{
    QFETCH(int, size);
    const QIcon icon = programIcon();
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    QCOMPARE(pixelsOf(icon.pixmap(QSize(size, size)).toImage()), pixelsOf(QImage(themeIcon(size))));
    if (size == 16)
        QCOMPARE(pixelsOf(oneDieIcon().toImage()), pixelsOf(QImage(themeIcon(size))));
    else
        QCOMPARE(pixelsOf(threeDiceIcon().pixmap(QSize(size, size)).toImage()),
                 pixelsOf(QImage(themeIcon(size))));
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
