// qf-test-labels: gui
#include "Platform/Views/AppearancePalette.h"
#include "Platform/Views/BundledIcon.h"
#include "Platform/Views/BundledIconLabel.h"
#include "Support/Ink.h"

#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Linearises each sRGB channel (0 to 1): values up to 0.03928 are divided by 12.92, larger ones go
// through a 2.4 power curve. The channels are then weighted with green counting most, so white
// gives 1 and black gives 0.
double luminance(const QColor &colour)
{
    auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
        0.0722 * channel(colour.blueF());
}

// The contrast ratio of two colours, 1 (none) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the ratio finite for black: white against black gives 1.05 / 0.05 = 21, and
    // equal colours give 1. Argument order does not matter, since the larger luminance is always
    // the numerator.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast any pixel of an image has with a colour.
double strongestContrast(const QImage &image, const QColor &against)
{
    // Starts at 1, a colour's ratio with itself, so an empty image yields 1 and fails any
    // threshold above it.
    double best = 1.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), against));
    return best;
}

// A 16 by 16 square inset one pixel from every edge and filled with currentColor, so pixel (8, 8)
// always lies inside it and shows the colour the icon was painted in; the tests write it to a
// temporary file and load it from there.
const QString kDrawing = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
    "<rect x=\"1\" y=\"1\" width=\"14\" height=\"14\" fill=\"currentColor\"/></svg>");

} // namespace

class AppearanceTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function, so a dark look applied by one test never leaks into the next;
    // every test therefore starts from the light palette.
    void cleanup() { AppearancePalette::apply(false); }

    void darkPaletteSetsEveryRoleOfEveryGroup()
    {
        const QPalette dark = AppearancePalette::palette(true);
        for (const QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                // NoRole names no colour, so no brush is expected for it.
                if (role == QPalette::NoRole)
                    continue;
                // The message gives group and role as numbers, so a failure points at the exact
                // brush the dark palette left unset.
                QVERIFY2(dark.isBrushSet(group, QPalette::ColorRole(role)),
                         qPrintable(QStringLiteral("group %1, role %2").arg(group).arg(role)));
            }
        }
        // isDark must tell the two palettes apart, or code choosing by it would take the light
        // palette for dark.
        QVERIFY(AppearancePalette::isDark(dark));
        QVERIFY(!AppearancePalette::isDark(AppearancePalette::palette(false)));
    }

    // Each row pairs a foreground role with the role it is drawn on, plus a range for their
    // contrast. Disabled text is capped at 6, below the 7 that active text needs, so it still
    // looks dimmed.
    void darkPaletteIsReadable_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("against");
        QTest::addColumn<double>("atLeast");
        QTest::addColumn<double>("atMost");
        const int active = QPalette::Active;
        const int disabled = QPalette::Disabled;
        QTest::newRow("text") << active << int(QPalette::WindowText) << int(QPalette::Window) << 7.0
                              << 21.0;
        QTest::newRow("field text")
            << active << int(QPalette::Text) << int(QPalette::Base) << 7.0 << 21.0;
        QTest::newRow("captions and placeholders")
            << active << int(QPalette::PlaceholderText) << int(QPalette::Window) << 4.5 << 21.0;
        QTest::newRow("disabled text, dimmer but legible")
            << disabled << int(QPalette::WindowText) << int(QPalette::Window) << 2.5 << 6.0;
        QTest::newRow("selected text")
            << active << int(QPalette::HighlightedText) << int(QPalette::Highlight) << 3.5 << 21.0;
        QTest::newRow("frames") << active << int(QPalette::Mid) << int(QPalette::Window) << 2.0
                                << 21.0;
        QTest::newRow("sunken lines")
            << active << int(QPalette::Dark) << int(QPalette::Window) << 1.2 << 21.0;
        QTest::newRow("links") << active << int(QPalette::Link) << int(QPalette::Base) << 4.5
                               << 21.0;
    }
    void darkPaletteIsReadable()
    {
        QFETCH(int, group);
        QFETCH(int, role);
        QFETCH(int, against);
        QFETCH(double, atLeast);
        QFETCH(double, atMost);
        const QPalette dark = AppearancePalette::palette(true);
        const double ratio =
            contrast(dark.color(QPalette::ColorGroup(group), QPalette::ColorRole(role)),
                     dark.color(QPalette::ColorGroup(group), QPalette::ColorRole(against)));
        // Both bounds are checked, and the measured ratio is printed so a failing row shows how
        // far off it is.
        QVERIFY2(ratio >= atLeast && ratio <= atMost, qPrintable(QString::number(ratio)));
    }

    void checkBoxAndFieldFramesShowInTheDarkLook()
    {
        // Applied before the widgets are built, so the check box and field are created under the
        // dark application palette.
        AppearancePalette::apply(true);
        const QColor window = QApplication::palette().color(QPalette::Window);
        QCheckBox box(QStringLiteral("x"));
        QLineEdit field;
        for (QWidget *widget : std::initializer_list<QWidget *>{&box, &field}) {
            widget->resize(widget->sizeHint());
            QImage image = widget->grab().toImage();
            if (widget == &box) {
                // Only the indicator, not the label's text.
                QStyleOptionButton option;
                option.initFrom(&box);
                // The indicator's rectangle is in the widget's own coordinates, the same ones the
                // grabbed image uses, so copying it crops out the label.
                const QRect indicator =
                    box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
                image = image.copy(indicator);
            }
            // A ratio of 2.0, the same as the palette's "frames" row, means at least one pixel of
            // the indicator or field frame stands out from the window.
            QVERIFY2(strongestContrast(image, window) >= 2.0, widget->metaObject()->className());
        }
    }

    // A menu's disabled rows (the toolbar's overflow menu shows the note's
    // status and word count so) are drawn once: Fusion's light copy under
    // disabled text, an engraving on a light menu (where it does not
    // show), reads as a doubled shadow on a dark one.
    void disabledMenuRowsAreDrawnOnce_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void disabledMenuRowsAreDrawnOnce()
    {
        QFETCH(bool, dark);
        AppearancePalette::apply(dark);
        QMenu menu;
        // Both rows carry the same text, so their ink boxes can be compared directly.
        QAction *enabled = menu.addAction(QStringLiteral("Słowa: 128"));
        QAction *disabled = menu.addAction(QStringLiteral("Słowa: 128"));
        disabled->setEnabled(false);
        // Polishing first lets the style settle its metrics before sizeHint and grab depend on
        // them.
        menu.ensurePolished();
        menu.resize(menu.sizeHint());
        const QImage image = menu.grab().toImage();
        // The box of what a row draws over its background (the colour most
        // of its pixels have).
        const auto inkBox = [&](QAction *action) {
            // Inside the menu's frame, which a row may touch.
            const QRect row = menu.actionGeometry(action).adjusted(3, 1, -3, -1);
            // Counts how often each colour appears in the row; the most frequent one is taken as
            // the row's background.
            QHash<QRgb, int> counts;
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = row.left(); x <= row.right(); ++x)
                    ++counts[image.pixel(x, y)];
            // A QHash iterator dereferences to its value, so max_element compares the counts, and
            // key() gives the colour that won.
            const QColor background(std::max_element(counts.cbegin(), counts.cend()).key());
            QRect box;
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = row.left(); x <= row.right(); ++x)
                    if (!Ink::near(image.pixelColor(x, y), background, 8))
                        box |= QRect(x - row.left(), y - row.top(), 1, 1);
            return box;
        };
        const QRect plain = inkBox(enabled);
        const QRect drawn = inkBox(disabled);
        // The text alone, not the row.
        QVERIFY(!plain.isEmpty());
        // A box 12 pixels narrower than the row proves it bounds the text and not a highlight
        // filling the whole row.
        QVERIFY(plain.width() < menu.actionGeometry(enabled).width() - 12);
        // A second, offset copy under the disabled text would widen or shift its box, so equal
        // boxes mean the text was drawn once.
        QCOMPARE(drawn, plain);
    }

    void pushButtonsHaveRoomBesideTheirText()
    {
        AppearancePalette::apply(false);
        QPushButton button(QStringLiteral("Zapisz jako .qeltheme"));
        // The Fusion style is the reference. It is declared before the button that uses it, so
        // that button is destroyed first and never outlives its style.
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QPushButton plain(QStringLiteral("Zapisz jako .qeltheme"));
        plain.setStyle(fusion.get());
        // The application's style must widen a button by exactly buttonSidePadding on each side of
        // what Fusion gives.
        QCOMPARE(button.sizeHint().width(),
                 plain.sizeHint().width() + 2 * AppearancePalette::buttonSidePadding);
        const int text = button.fontMetrics().horizontalAdvance(button.text());
        // At least 12 pixels on each side of the text, counted together as 24.
        QVERIFY(button.sizeHint().width() - text >= 2 * 12);
    }

    void bundledIconsTakeTheTextColourOfTheMoment()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("square.svg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kDrawing.toUtf8());
        file.close();
        const QIcon icon = BundledIcon::fromResource(path);
        QVERIFY(!icon.isNull());
        // A path that names no file must give a null icon, not an empty one that paints nothing.
        QVERIFY(BundledIcon::fromResource(dir.filePath(QStringLiteral("none.svg"))).isNull());

        // Renders the icon in the given mode and reads the colour at the centre of the square.
        auto centre = [&icon](QIcon::Mode mode) {
            return icon.pixmap(QSize(16, 16), mode).toImage().pixelColor(8, 8);
        };
        for (const bool dark : {false, true}) {
            AppearancePalette::apply(dark);
            const QPalette palette = QApplication::palette();
            // Only rgb is compared, so antialiasing alpha at the edges plays no part.
            QCOMPARE(centre(QIcon::Normal).rgb(), palette.color(QPalette::WindowText).rgb());
            // Selected rows keep their icon: it takes the selected text colour.
            QCOMPARE(centre(QIcon::Selected).rgb(), palette.color(QPalette::HighlightedText).rgb());
            QCOMPARE(centre(QIcon::Disabled).rgb(),
                     palette.color(QPalette::Disabled, QPalette::WindowText).rgb());
        }
        // On a screen of twice the density the icon keeps its logical size,
        // drawn with twice the pixels.
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            // For example, a ratio of 1.5 must give 24 by 24 device pixels while the logical size
            // stays 16 by 16.
            const QPixmap sharp = icon.pixmap(QSize(16, 16), ratio);
            QCOMPARE(sharp.size(), (QSizeF(16, 16) * ratio).toSize());
            QCOMPARE(sharp.deviceIndependentSize(), QSizeF(16, 16));
        }
    }

    void bundledPixmapsKeepTheirLogicalSize_data()
    {
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("1, opaque") << qreal(1.0) << QColor(0x20, 0x80, 0xC0);
        QTest::newRow("1.5, opaque") << qreal(1.5) << QColor(0x20, 0x80, 0xC0);
        QTest::newRow("2, opaque") << qreal(2.0) << QColor(0x20, 0x80, 0xC0);
        // A half-opaque colour checks that alpha survives the painting as well as the hue.
        QTest::newRow("2, half opaque") << qreal(2.0) << QColor(0x20, 0x80, 0xC0, 128);
    }
    void bundledPixmapsKeepTheirLogicalSize()
    {
        QFETCH(qreal, dpr);
        QFETCH(QColor, colour);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("square.svg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kDrawing.toUtf8());
        file.close();

        const QPixmap pixmap = BundledIcon::pixmap(path, colour, QSize(16, 16), dpr);
        QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(16, 16));
        // For example, 16 × 1.5 = 24, and qRound keeps whole-pixel sizes exact.
        QCOMPARE(pixmap.size(), QSize(qRound(16 * dpr), qRound(16 * dpr)));
        const QColor centre = pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
        // (Stored premultiplied: a translucent colour comes back within a step.)
        QVERIFY2(Ink::near(centre, colour, 2), qPrintable(centre.name(QColor::HexArgb)));
        // Alpha is checked on its own: with 128 asked for, 126 to 130 pass.
        QVERIFY(qAbs(centre.alpha() - colour.alpha()) <= 2);
        QVERIFY(BundledIcon::pixmap(dir.filePath(QStringLiteral("none.svg")), colour,
                                    QSize(16, 16), dpr)
                    .isNull());

        // An icon in a fixed colour keeps it in every look, and is as sharp.
        const QIcon fixed = BundledIcon::fromResource(path, colour);
        for (const bool dark : {false, true}) {
            AppearancePalette::apply(dark);
            const QPixmap drawn = fixed.pixmap(QSize(16, 16), dpr);
            QCOMPARE(drawn.deviceIndependentSize(), QSizeF(16, 16));
            QVERIFY(Ink::near(drawn.toImage().pixelColor(drawn.width() / 2, drawn.height() / 2),
                              colour, 2));
        }
    }

    // An icon label paints in a role of its palette (dimmed when asked) or
    // in a colour of its own; disabled, in the palette's disabled text shade.
    void iconLabelsPaintInTheirColour_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("expected");
        // The expected colours come from the application palette as it stands when the rows are
        // built, the light one that cleanup leaves.
        const QPalette palette = QApplication::palette();
        QColor dimmed = palette.color(QPalette::Active, QPalette::PlaceholderText);
        // Scales alpha by 0.4, the same factor passed to setRole below; for instance an opaque
        // placeholder colour (alpha 255) becomes about 102.
        dimmed.setAlphaF(dimmed.alphaF() * 0.4);
        const QColor disabled = palette.color(QPalette::Disabled, QPalette::WindowText);
        QTest::newRow("role") << u"role"_qs << true
                              << palette.color(QPalette::Active, QPalette::WindowText);
        QTest::newRow("dimmed role") << u"dimmed"_qs << true << dimmed;
        QTest::newRow("own colour") << u"own"_qs << true << QColor(0xd0, 0x3a, 0x2f);
        // Disabled wins over both an own colour and a role: each paints in the disabled WindowText
        // shade.
        QTest::newRow("own colour, disabled") << u"own"_qs << false << disabled;
        QTest::newRow("role, disabled") << u"role"_qs << false << disabled;
    }
    void iconLabelsPaintInTheirColour()
    {
        QFETCH(QString, how);
        QFETCH(bool, enabled);
        QFETCH(QColor, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("square.svg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kDrawing.toUtf8());
        file.close();
        BundledIconLabel label(path, 16);
        if (how == u"dimmed"_qs)
            label.setRole(QPalette::PlaceholderText, 0.4);
        else if (how == u"own"_qs)
            label.setColour(QColor(0xd0, 0x3a, 0x2f));
        label.setEnabled(enabled);
        // The label's pixmap is read directly, without showing the label.
        const QColor painted = label.currentPixmap().toImage().pixelColor(8, 8);
        // A translucent colour is stored premultiplied: a channel may be off
        // by rounding.
        const auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
        QVERIFY2(near(painted.red(), expected.red()) && near(painted.green(), expected.green()) &&
                     near(painted.blue(), expected.blue()) &&
                     near(painted.alpha(), expected.alpha()),
                 qPrintable(painted.name(QColor::HexArgb) + u" "_qs +
                            expected.name(QColor::HexArgb)));
    }

    void iconLabelsFollowTheLook()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("square.svg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kDrawing.toUtf8());
        file.close();
        QWidget window;
        // A 32-pixel drawing in a 48 by 48 label leaves its corner unpainted, so pixel (1, 1)
        // shows the background and the centre shows the drawing.
        BundledIconLabel label(path, 32, QPalette::WindowText, &window);
        label.resize(48, 48);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Dark comes first because the test starts in the light look, so both steps are real
        // changes of palette.
        for (const bool dark : {true, false}) {
            AppearancePalette::apply(dark);
            // Widgets hear of a new application palette through the event loop.
            QCoreApplication::processEvents();
            const QImage image = label.grab().toImage();
            QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2).rgb(),
                     QApplication::palette().color(QPalette::WindowText).rgb());
            QCOMPARE(image.pixelColor(1, 1).rgb(),
                     QApplication::palette().color(QPalette::Window).rgb());
        }
    }
};

// QTEST_MAIN builds a QApplication, which the widgets, styles and palettes used above need.
QTEST_MAIN(AppearanceTest)
#include "tst_appearance.moc"
