// qf-test-labels: gui
#include "Base/UISize.h"
#include "Base/Views/ScaledFont.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QLabel>
#include <QtTest>

// Checks how the stored uiSize value becomes a scale factor and scaled sizes, the localized labels
// of the sizes, and fonts that follow the setting while it changes. UISize is called without being
// handed any settings, so each test depends on the TemporarySettings in scope to supply the stored
// value.
class UISizeTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void scaleOfStoredValue_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("known");
        QTest::addColumn<double>("size13");
        // The null QString in the "absent" row means nothing is stored. The sizes are 13 times the
        // scale, for example 13 × 0.85 = 11.05 and 13 × 1.2 = 15.6.
        QTest::newRow("absent") << QString() << 1.0 << true << 13.0;
        QTest::newRow("small") << u"small"_qs << 0.85 << true << 11.05;
        QTest::newRow("normal") << u"normal"_qs << 1.0 << true << 13.0;
        QTest::newRow("large") << u"large"_qs << 1.2 << true << 15.6;
        QTest::newRow("huge") << u"huge"_qs << 1.0 << false << 13.0;
        // Matching is case-sensitive: "Large" is unknown, like "huge", and falls back to a scale
        // of 1.0.
        QTest::newRow("Large") << u"Large"_qs << 1.0 << false << 13.0;
    }
    void scaleOfStoredValue()
    {
        QFETCH(QString, stored);
        QFETCH(double, scale);
        QFETCH(bool, known);
        QFETCH(double, size13);
        TemporarySettings temporary;
        if (!stored.isNull())
            temporary.settings().setUiSize(stored);
        QCOMPARE(UISize::currentScale(), scale);
        QCOMPARE(UISize::scaledSize(13), size13);
        if (!stored.isNull())
            QCOMPARE(UISize::fromRawValue(stored).has_value(), known);
        // The font's pixel size is compared within 0.01 instead of exactly, because a scaled size
        // such as 11.05 is not a whole number.
        QVERIFY(qAbs(ScaledFont::pixelSize(ScaledFont::font(13)) - size13) < 0.01);
    }

    void labelsFollowTheLanguage()
    {
        TemporarySettings temporary;
        QStringList polish;
        for (UISize::Size size : UISize::allCases())
            polish << UISize::displayName(size);
        // The expected list gives the sizes in the order small, normal, large, labelled in Polish
        // while no language has been set.
        QCOMPARE(polish, (QStringList{u"Mały"_qs, u"Normalny"_qs, u"Duży"_qs}));
        temporary.settings().setAppLanguage(u"en"_qs);
        QCOMPARE(UISize::displayName(UISize::Large), u"Large"_qs);
    }

    void appliedFontFollowsTheSettingLive()
    {
        TemporarySettings temporary;
        ScaledFont::followInterfaceSize(temporary.binding());
        QLabel label;
        ScaledFont::apply(&label, 13, QFont::DemiBold);
        QVERIFY(qAbs(ScaledFont::pixelSize(label.font()) - 13.0) < 0.01);
        QCOMPARE(label.font().weight(), QFont::DemiBold);

        // The label is not applied again: its size follows the setting by itself, 13 × 1.2 = 15.6,
        // and its DemiBold weight is kept.
        temporary.settings().setUiSize(u"large"_qs);
        QVERIFY(qAbs(ScaledFont::pixelSize(label.font()) - 15.6) < 0.01);
        QCOMPARE(label.font().weight(), QFont::DemiBold);

        // A second apply replaces the base size instead of adding a listener.
        ScaledFont::apply(&label, 20);
        temporary.settings().setUiSize(u"small"_qs);
        // The expected 17.0 is 20 × 0.85; keeping the old base of 13 would give 11.05 instead.
        QVERIFY(qAbs(ScaledFont::pixelSize(label.font()) - 17.0) < 0.01);
    }
};

QTEST_MAIN(UISizeTest)
#include "tst_uisize.moc"
