/*
 * Tests the JSON file form of Theme. toFileData writes members in a fixed order with an upper-case
 * id, and fromFileData reads them back or throws ThemeFileError with a message that can be shown.
 * The tests also cover equality and hashing, the file names fileName derives from theme names, and
 * the built-in values. Most bad-file rows start from the light built-in's own file and apply one
 * Mutation to its JSON object, so each row differs from a readable file in exactly one place.
 * initTestCase isolates the standard paths and sets the app language to English before any test
 * runs; the expected message in the broken-JSON test is picked through AppLanguage under that
 * setting.
 */
#include "Base/AppLanguage.h"
#include "Base/Settings.h"
#include "Rendering/Theme.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <cmath>
#include <functional>

namespace {

using Mutation = std::function<void(QJsonObject &)>;

// The light built-in's file with one change applied.
QByteArray lightFileWith(const Mutation &mutate)
{
    // Re-parses the built-in's serialised form rather than building JSON by hand, so a mutated
    // file matches the writer's output except for the one change.
    QJsonObject root = QJsonDocument::fromJson(Theme::light().toFileData()).object();
    mutate(root);
    return QJsonDocument(root).toJson();
}

// Captures the key by value, so the returned lambda stays valid after this helper returns.
Mutation removeTop(const QString &key)
{
    return [key](QJsonObject &root) { root.remove(key); };
}

Mutation setTop(const QString &key, const QJsonValue &value)
{
    return [key, value](QJsonObject &root) { root.insert(key, value); };
}

// QJsonObject::value returns a copy, so the nested object is taken out, changed and inserted back.
// Without the insert the change would be lost. If the member is missing or is not an object, an
// empty object is changed and inserted.
Mutation changeNested(const QString &object, const std::function<void(QJsonObject &)> &change)
{
    return [object, change](QJsonObject &root) {
        QJsonObject nested = root.value(object).toObject();
        change(nested);
        root.insert(object, nested);
    };
}

// Every member name of a JSON text, in the order it is written.
QStringList memberNamesInOrder(const QByteArray &json)
{
    QStringList names;
    // Matches a quoted word followed by optional spaces and a colon, which is a member name.
    // String values are not followed by a colon and are skipped. Nested names come out where they
    // appear, which is why the expected order mixes top-level and nested names. Static, so it is
    // compiled once.
    static const QRegularExpression pattern(QStringLiteral("\"(\\w+)\"\\s*:"));
    auto it = pattern.globalMatch(QString::fromUtf8(json));
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT

private:
    // Kept alive for the whole run so that the English language setting made in initTestCase stays
    // in effect.
    std::unique_ptr<TemporarySettings> m_settings;

private slots:
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->settings().setAppLanguage(QStringLiteral("en"));
    }

    void builtInsRoundTrip_data()
    {
        QTest::addColumn<Theme>("theme");
        QTest::newRow("light") << Theme::light();
        QTest::newRow("dark") << Theme::dark();
        QTest::newRow("sepia") << Theme::sepia();
    }

    void builtInsRoundTrip()
    {
        QFETCH(Theme, theme);
        const QByteArray file = theme.toFileData();

        // Each object's members are in alphabetical order: "colors" is followed by its own members
        // from accent to sidebarText, then the top level continues with "id"; "typography" is
        // followed by its members, and "version" comes last.
        const QStringList expectedOrder{"appearance",       "colors",
                                        "accent",           "background",
                                        "blockquoteBorder", "blockquoteText",
                                        "codeBackground",   "codeForeground",
                                        "cursor",           "editor",
                                        "editorText",       "foreground",
                                        "heading",          "link",
                                        "selection",        "sidebar",
                                        "sidebarText",      "id",
                                        "isBuiltIn",        "name",
                                        "typography",       "baseFontSize",
                                        "fontFamily",       "lineHeight",
                                        "monoFontFamily",   "version"};
        QCOMPARE(memberNamesInOrder(file), expectedOrder);
        // Compact JSON would be a single line; more than 20 line breaks shows indented output with
        // one member per line.
        QVERIFY2(file.count('\n') > 20, "one member per line");

        const QJsonObject root = QJsonDocument::fromJson(file).object();
        // The id is written without braces and in upper case, whatever form QUuid prints by
        // default.
        QCOMPARE(root.value("id").toString(), theme.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(root.value("isBuiltIn").toBool(), true);
        QCOMPARE(root.value("version").toInt(), 1);

        // The round trip has to keep both equality and the hash, so a theme read back can be found
        // in hashed containers.
        const Theme read = Theme::fromFileData(file);
        QCOMPARE(read, theme);
        QCOMPARE(qHash(read), qHash(theme));
    }

    void builtInValues()
    {
        const Theme &light = Theme::light();
        QCOMPARE(light.name, QStringLiteral("Folian Light"));
        QCOMPARE(light.colors.selection, QStringLiteral("#007AFF33"));
        QCOMPARE(light.colors.codeForeground, QStringLiteral("#D63384"));
        QCOMPARE(Theme::dark().appearance, Theme::Appearance::Dark);
        QCOMPARE(Theme::dark().colors.heading, QStringLiteral("#FFFFFF"));
        QCOMPARE(Theme::sepia().appearance, Theme::Appearance::Light);
        QCOMPARE(Theme::sepia().colors.sidebar, QStringLiteral("#EDE0CF"));
        // In all three built-ins the editor colour repeats the background and the cursor repeats
        // the accent.
        for (const Theme *t : {&Theme::light(), &Theme::dark(), &Theme::sepia()}) {
            QVERIFY(t->isBuiltIn);
            QCOMPARE(t->version, 1);
            QCOMPARE(t->typography.fontFamily, QStringLiteral("SF Pro Text"));
            QCOMPARE(t->typography.monoFontFamily, QStringLiteral("SF Mono"));
            QCOMPARE(t->colors.editor, t->colors.background);
            QCOMPARE(t->colors.cursor, t->colors.accent);
        }
        // Three distinct identifiers that do not change between uses.
        QVERIFY(Theme::light().id != Theme::dark().id);
        QVERIFY(Theme::dark().id != Theme::sepia().id);
        QCOMPARE(Theme::light().id, Theme::light().id);
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        // The rows show how strict the reader is. Truncated text and a top-level array are
        // refused. The version must be an integer number, not 1.5 or "1". The appearance must be
        // one of its exact lower-case words. The id must be a UUID without braces. The flag must
        // be a real boolean, sizes must be numbers, and colours must be strings.
        QTest::newRow("not JSON") << QByteArray("{\"id\": ");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("missing isBuiltIn") << lightFileWith(removeTop("isBuiltIn"));
        QTest::newRow("missing version") << lightFileWith(removeTop("version"));
        QTest::newRow("missing typography") << lightFileWith(removeTop("typography"));
        QTest::newRow("missing colour")
            << lightFileWith(changeNested("colors", [](QJsonObject &c) { c.remove("cursor"); }));
        QTest::newRow("missing lineHeight") << lightFileWith(
            changeNested("typography", [](QJsonObject &t) { t.remove("lineHeight"); }));
        QTest::newRow("null name") << lightFileWith(setTop("name", QJsonValue::Null));
        QTest::newRow("name a number") << lightFileWith(setTop("name", 3));
        QTest::newRow("fractional version") << lightFileWith(setTop("version", 1.5));
        QTest::newRow("version as text") << lightFileWith(setTop("version", "1"));
        QTest::newRow("capital appearance") << lightFileWith(setTop("appearance", "Light"));
        QTest::newRow("other appearance") << lightFileWith(setTop("appearance", "sepia"));
        QTest::newRow("id not a UUID") << lightFileWith(setTop("id", "not-a-uuid"));
        QTest::newRow("id with braces")
            << lightFileWith(setTop("id", "{5D0C4C2E-8F1A-4B7E-9C61-0A1F3E7B2D01}"));
        QTest::newRow("flag as text") << lightFileWith(setTop("isBuiltIn", "true"));
        QTest::newRow("size as text") << lightFileWith(
            changeNested("typography", [](QJsonObject &t) { t.insert("baseFontSize", "15"); }));
        QTest::newRow("colour a number") << lightFileWith(
            changeNested("colors", [](QJsonObject &c) { c.insert("accent", 255); }));
        QTest::newRow("colors an array") << lightFileWith(setTop("colors", QJsonArray()));
    }

    // Any ThemeFileError with a non-empty message passes; returning without a throw fails the row.
    void unreadableFiles()
    {
        QFETCH(QByteArray, file);
        try {
            Theme::fromFileData(file);
            QFAIL("the file was read");
        } catch (const ThemeFileError &error) {
            QVERIFY(!error.message().isEmpty());
        }
    }

    void brokenJsonGivesOurMessageNotTheParsers_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("position");
        // Positions count characters, not bytes. In the third row ż, ó and ł each take two UTF-8
        // bytes, so a byte offset would be three higher than 19.
        QTest::newRow("illegal value") << QByteArray("{\"name\": nope}") << 12;
        QTest::newRow("cut short") << QByteArray("{\"id\": ") << 8;
        QTest::newRow("after Polish letters") << QByteArray("{\"name\": \"żółw\", }") << 19;
    }
    void brokenJsonGivesOurMessageNotTheParsers()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, position);
        // Qt's own parser is run first, to confirm that the text really is invalid JSON and to get
        // its error text for the next check.
        QJsonParseError parseError;
        QJsonDocument::fromJson(file, &parseError);
        QVERIFY(parseError.error != QJsonParseError::NoError);
        try {
            Theme::fromFileData(file);
            QFAIL("the file was read");
        } catch (const ThemeFileError &error) {
            // The message must not quote Qt's error text; it must be the app's own sentence in the
            // current language, with only the position taken from the parser.
            QVERIFY2(!error.message().contains(parseError.errorString()),
                     qPrintable(error.message()));
            // Where the parser stopped, counted in characters from 1.
            QCOMPARE(
                error.message(),
                AppLanguage::pick(
                    QStringLiteral(
                        "Plik motywu nie jest poprawnym plikiem JSON (błąd przy znaku %1)."),
                    QStringLiteral("The theme file is not valid JSON (error at character %1)."))
                    .arg(position));
        }
    }

    // A missing nested member is named by its dotted path, object then key.
    void missingKeyIsNamed()
    {
        const QByteArray file =
            lightFileWith(changeNested("colors", [](QJsonObject &c) { c.remove("heading"); }));
        try {
            Theme::fromFileData(file);
            QFAIL("the file was read");
        } catch (const ThemeFileError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("colors.heading")),
                     qPrintable(error.message()));
        }
    }

    // Being lenient: unknown members such as "author" and "colors.comment" are ignored, a
    // lower-case id is accepted, any integer version is kept, a non-ASCII name is kept, and a
    // colour string is stored as written without checking it.
    void lenientWhereTheFormatIs()
    {
        const QString lowerId = QStringLiteral("a1b2c3d4-0000-4000-8000-00000000abcd");
        const QByteArray file = lightFileWith([&](QJsonObject &root) {
            root.insert("author", "someone");
            root.insert("id", lowerId);
            root.insert("version", 7);
            root.insert("name", "Ręczny");
            QJsonObject colors = root.value("colors").toObject();
            colors.insert("accent", "rebeccapurple");
            colors.insert("comment", "#123456");
            root.insert("colors", colors);
        });
        const Theme theme = Theme::fromFileData(file);
        QCOMPARE(theme.id, QUuid::fromString(lowerId));
        QCOMPARE(theme.version, 7);
        QCOMPARE(theme.name, QStringLiteral("Ręczny"));
        QCOMPARE(theme.colors.accent, QStringLiteral("rebeccapurple"));
        QVERIFY(theme.isBuiltIn); // the flag comes from the file

        // Written back: the colour text unchanged, the id upper case.
        const QJsonObject again = QJsonDocument::fromJson(theme.toFileData()).object();
        // Writing back keeps the colour text untouched, upper-cases the id and drops the unknown
        // member.
        QCOMPARE(again.value("colors").toObject().value("accent").toString(),
                 QStringLiteral("rebeccapurple"));
        QCOMPARE(again.value("id").toString(), lowerId.toUpper());
        QVERIFY(!again.contains("author"));
    }

    // Comparison takes in colour text, id and typography. Setting the line height to 1.7 and then
    // back to 1.6, the built-in value, makes the themes equal again.
    void equality()
    {
        Theme a = Theme::light();
        Theme b = a;
        b.colors.accent = QStringLiteral("#007aff");
        QVERIFY(a != b);

        Theme c = a;
        c.id = QUuid::createUuid();
        QVERIFY(a != c);

        Theme d = a;
        d.typography.lineHeight = 1.7;
        QVERIFY(a != d);
        d.typography.lineHeight = 1.6;
        QVERIFY(a == d);
    }

    // From the rows: letters are lower-cased and each space becomes its own hyphen, so "a  b"
    // gives "a--b" and the edge spaces in " x " give "-x-". Tabs are kept and slashes become
    // hyphens. Leading dots go, so "../x" gives "-x". A name left empty, such as "..", becomes
    // "theme". Every result ends in ".qeltheme".
    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("spaces") << "My Dark Theme"
                                << "my-dark-theme.qeltheme";
        QTest::newRow("upper case") << "ZIMA"
                                    << "zima.qeltheme";
        QTest::newRow("Polish letters") << "Mój Motyw"
                                        << "mój-motyw.qeltheme";
        QTest::newRow("double space") << "a  b"
                                      << "a--b.qeltheme";
        QTest::newRow("edge spaces") << " x "
                                     << "-x-.qeltheme";
        QTest::newRow("tab kept") << "a\tb"
                                  << "a\tb.qeltheme";
        QTest::newRow("built-in name") << "Folian Light"
                                       << "folian-light.qeltheme";
        QTest::newRow("climbs out") << "../x"
                                    << "-x.qeltheme";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "-etc-passwd.qeltheme";
        QTest::newRow("hidden") << ".hidden"
                                << "hidden.qeltheme";
        QTest::newRow("dots only") << ".."
                                   << "theme.qeltheme";
        QTest::newRow("empty") << ""
                               << "theme.qeltheme";
    }

    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        QCOMPARE(Theme::fileName(name), fileName);
    }

    // JSON cannot hold NaN or infinity, so writing a theme with either number throws instead of
    // producing a file.
    void nonFiniteNumbersCannotBeWritten()
    {
        Theme theme = Theme::light();
        theme.typography.lineHeight = std::nan("");
        QVERIFY_THROWS_EXCEPTION(ThemeFileError, theme.toFileData());
        theme = Theme::light();
        theme.typography.baseFontSize = INFINITY;
        QVERIFY_THROWS_EXCEPTION(ThemeFileError, theme.toFileData());
    }
};

QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
