/*
 * Checks the widget picture lookup and the navigator glyph loader. The data-driven pair runs one
 * row per navigator button and one for each of five 16 by 16 pictures. Each row checks that the
 * picture exists, has its size and has enough opaque pixels, and for navigator strips that the two
 * halves differ. The sort test measures opaque width row by row to tell which way each triangle
 * points. The last test compares each button's Normal and Disabled icon pixmaps with the left and
 * right halves of its strip, and checks that no two buttons share a picture.
 */
#include "DBNavigator.h"
#include "WidgetImages.h"

#include <QTest>
#include <QToolButton>

// The program's own pictures: every one there under its name and in its
// size, the navigator's two halves, the sort triangles pointing the right
// way, and each navigator button given its own picture.
class TestWidgetImages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void glyphResources_data();
    void glyphResources();
    void sortGlyphsPointTheRightWay();
    void loadNavigatorGlyphsGivesEachButtonItsPicture();
};

void TestWidgetImages::glyphResources_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (const DBNavigator::Button b : DBNavigator::kButtons) {
        // Navigator strips are looked up as DBN_ plus the button name plus 2, so a button named
        // NEXT gives the row DBN_NEXT2, sized 32 by 16 for two 16 by 16 halves.
        const QString name = QStringLiteral("DBN_") + DBNavigator::buttonName(b) + QStringLiteral("2");
        QTest::newRow(qPrintable(name)) << name << QSize(32, 16);
    }
    for (const char* name : { "SORT_ASC", "SORT_DESC", "POPUP_EMAIL", "POPUP_BROWSER", "POPUP_FAX" })
        QTest::newRow(name) << QString::fromLatin1(name) << QSize(16, 16);
}

void TestWidgetImages::glyphResources()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);

    const QImage image = widgetImage(name).toImage();
    QVERIFY2(!image.isNull(), qPrintable(name));
    QCOMPARE(image.size(), size);
    // Only pixels with alpha above 128 count, so a picture of faint antialiased edges alone fails
    // the check below.
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    }
    QVERIFY2(drawn > 10, "a picture, not an empty image");
    if (size.width() == 32) {
        // The disabled half is another picture than the enabled one.
        QVERIFY(image.copy(0, 0, 16, 16) != image.copy(16, 0, 16, 16));
    }
    // This runs once for every data row: a name with no picture must give a null pixmap.
    QVERIFY(widgetImage(QStringLiteral("NO_SUCH_PICTURE")).isNull());
}

void TestWidgetImages::sortGlyphsPointTheRightWay()
{
    // A triangle pointing down is wide at the top.
    const auto widthOfRow = [](const QImage& image, int y) {
        int width = 0;
        for (int x = 0; x < image.width(); ++x)
            width += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        return width;
    };
    // Starting from row 0 and replacing only on a strictly wider row keeps the first of several
    // equally wide rows.
    const auto widestRow = [&](const QImage& image) {
        int best = 0;
        for (int y = 1; y < image.height(); ++y) {
            if (widthOfRow(image, y) > widthOfRow(image, best))
                best = y;
        }
        return best;
    };
    const auto narrowestDrawnRow = [&](const QImage& image) {
        // Empty rows are skipped, and the result stays -1 when nothing is drawn at all.
        int best = -1;
        for (int y = 0; y < image.height(); ++y) {
            if (widthOfRow(image, y) > 0 && (best < 0 || widthOfRow(image, y) < widthOfRow(image, best)))
                best = y;
        }
        return best;
    };
    const QImage ascending = sortGlyph(true).toImage();
    const QImage descending = sortGlyph(false).toImage();
    // Ascending must point down, so its wide base has a smaller row index than its narrow tip;
    // descending is the reverse.
    QVERIFY(widestRow(ascending) < narrowestDrawnRow(ascending));
    QVERIFY(widestRow(descending) > narrowestDrawnRow(descending));
}

void TestWidgetImages::loadNavigatorGlyphsGivesEachButtonItsPicture()
{
    // A fresh navigator has no icons, so every icon seen after the load came from
    // loadNavigatorGlyphs.
    DBNavigator navigator;
    for (const DBNavigator::Button b : DBNavigator::kButtons)
        QVERIFY(navigator.button(b)->icon().isNull());
    loadNavigatorGlyphs(navigator);
    QList<QImage> normals;
    for (const DBNavigator::Button b : DBNavigator::kButtons) {
        const QIcon icon = navigator.button(b)->icon();
        QVERIFY(!icon.isNull());
        const QImage normal = icon.pixmap(QSize(16, 16), QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
        QCOMPARE(normal.size(), QSize(16, 16));
        // The strip is converted to the pixmap's format so both sides of the comparison use the
        // same pixel layout.
        const QImage glyph
            = widgetImage(QStringLiteral("DBN_") + DBNavigator::buttonName(b) + QStringLiteral("2"))
                  .toImage()
                  .convertToFormat(normal.format());
        QCOMPARE(normal, glyph.copy(0, 0, 16, 16));
        QCOMPARE(disabled, glyph.copy(16, 0, 16, 16).convertToFormat(disabled.format()));
        // Each normal picture is compared with those of all earlier buttons, so any two buttons
        // sharing a picture fail.
        for (const QImage& other : normals)
            QVERIFY(other != normal);
        normals.append(normal);
    }
}

QTEST_MAIN(TestWidgetImages)
#include "tst_WidgetImages.moc"
