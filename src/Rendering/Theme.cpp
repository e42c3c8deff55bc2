/*
 * Defines the built-in themes and the JSON form of a theme file. Each built-in theme is made once,
 * on first use, from colours that builtInColors derives from nine inputs. toFileData writes a
 * theme and fromFileData reads one back; both walk the colorMembers table, as does qHash, so the
 * colour keys agree in all three. Reading stops at the first problem by throwing ThemeFileError,
 * with a message in the application's language that names the member's path, such as
 * "colors.link".
 */
#include "Rendering/Theme.h"

#include "Base/AppLanguage.h"

#include <QHashFunctions>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

Theme makeBuiltIn(const char *id, const char *name, Theme::Appearance appearance,
                  Theme::ThemeColors colors)
{
    Theme theme;
    // The id is parsed from fixed text; version 1, the typography (base size 15, line height 1.6)
    // and the built-in flag are the same for every built-in theme.
    theme.id = QUuid::fromString(QLatin1String(id));
    theme.name = QString::fromUtf8(name);
    theme.version = 1;
    theme.appearance = appearance;
    theme.colors = std::move(colors);
    theme.typography = {QStringLiteral("SF Pro Text"), QStringLiteral("SF Mono"), 15.0, 1.6};
    theme.isBuiltIn = true;
    return theme;
}

// Built-in colours follow one pattern: the editor takes the page colours,
// links, quote bars and the cursor take the accent, and the selection is the
// accent at alpha 0x33.
Theme::ThemeColors builtInColors(const char *background, const char *foreground, const char *accent,
                                 const char *sidebar, const char *sidebarText, const char *heading,
                                 const char *codeBackground, const char *codeForeground,
                                 const char *blockquoteText)
{
    // The selection appends "33" to the accent as an alpha pair, so an accent of "#007AFF" gives
    // "#007AFF33".
    const QString accentText = QLatin1String(accent);
    Theme::ThemeColors c;
    c.background = QLatin1String(background);
    c.foreground = QLatin1String(foreground);
    c.accent = accentText;
    c.sidebar = QLatin1String(sidebar);
    c.sidebarText = QLatin1String(sidebarText);
    c.editor = c.background;
    c.editorText = c.foreground;
    c.heading = QLatin1String(heading);
    c.link = accentText;
    c.codeBackground = QLatin1String(codeBackground);
    c.codeForeground = QLatin1String(codeForeground);
    c.blockquoteBorder = accentText;
    c.blockquoteText = QLatin1String(blockquoteText);
    c.selection = accentText + QLatin1String("33");
    c.cursor = accentText;
    return c;
}

// Member names of the colours in file order, with the field each one is.
struct ColorMember
{
    // The JSON member name inside the "colors" object.
    const char *key;
    // A pointer to member, so a single loop can read or write any colour through colors.*field.
    QString Theme::ThemeColors::*field;
};

// The order decides which missing colour fromFileData reports first and the order in which qHash
// combines the colours. Reordering the entries changes the hash values.
constexpr ColorMember colorMembers[] = {
    {"background", &Theme::ThemeColors::background},
    {"foreground", &Theme::ThemeColors::foreground},
    {"accent", &Theme::ThemeColors::accent},
    {"sidebar", &Theme::ThemeColors::sidebar},
    {"sidebarText", &Theme::ThemeColors::sidebarText},
    {"editor", &Theme::ThemeColors::editor},
    {"editorText", &Theme::ThemeColors::editorText},
    {"heading", &Theme::ThemeColors::heading},
    {"link", &Theme::ThemeColors::link},
    {"codeBackground", &Theme::ThemeColors::codeBackground},
    {"codeForeground", &Theme::ThemeColors::codeForeground},
    {"blockquoteBorder", &Theme::ThemeColors::blockquoteBorder},
    {"blockquoteText", &Theme::ThemeColors::blockquoteText},
    {"selection", &Theme::ThemeColors::selection},
    {"cursor", &Theme::ThemeColors::cursor},
};

// Marked noreturn, so the helpers below continue past a failed check only with a valid value.
[[noreturn]] void fail(const QString &text)
{
    throw ThemeFileError(text);
}

// Tells a missing member apart from a null one. The path is a prefix, such as "colors.", so
// messages name "colors.link" rather than "link". Any other type is returned for the caller to
// check.
QJsonValue member(const QJsonObject &object, const QString &path, const char *key)
{
    const QString name = QLatin1String(key);
    const auto it = object.constFind(name);
    if (it == object.constEnd())
        fail(AppLanguage::pick(QStringLiteral("W pliku motywu brakuje „%1”."),
                               QStringLiteral("The theme file has no \"%1\"."))
                 .arg(path + name));
    if (it->isNull())
        fail(AppLanguage::pick(QStringLiteral("„%1” w pliku motywu jest puste (null)."),
                               QStringLiteral("\"%1\" is null in the theme file."))
                 .arg(path + name));
    return *it;
}

// Names the member by its full path and gives the expected JSON type in the message.
[[noreturn]] void wrongType(const QString &path, const char *key, const char *expected)
{
    fail(AppLanguage::pick(
             QStringLiteral("„%1” w pliku motywu ma zły typ (oczekiwano: %2)."),
             QStringLiteral("\"%1\" in the theme file has the wrong type (expected: %2)."))
             .arg(path + QLatin1String(key), QLatin1String(expected)));
}

QString stringMember(const QJsonObject &object, const QString &path, const char *key)
{
    const QJsonValue value = member(object, path, key);
    if (!value.isString())
        wrongType(path, key, "string");
    return value.toString();
}

// JSON numbers are doubles, so whole numbers pass here too; callers that need an integer check it
// themselves.
double numberMember(const QJsonObject &object, const QString &path, const char *key)
{
    const QJsonValue value = member(object, path, key);
    if (!value.isDouble())
        wrongType(path, key, "number");
    return value.toDouble();
}

// Only for top-level members, so the reported path has no prefix.
QJsonObject objectMember(const QJsonObject &object, const char *key)
{
    const QJsonValue value = member(object, QString(), key);
    if (!value.isObject())
        wrongType(QString(), key, "object");
    return value.toObject();
}

// The \A and \z anchors require the whole text to be exactly 8-4-4-4-12 hex digits, so braced
// forms and surrounding text are refused.
bool isUuidText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    return pattern.match(text).hasMatch();
}

} // namespace

const Theme &Theme::light()
{
    // A function-local static is built once, on the first call, and the reference stays valid for
    // the rest of the program.
    static const Theme theme =
        makeBuiltIn("5D0C4C2E-8F1A-4B7E-9C61-0A1F3E7B2D01", "Folian Light", Appearance::Light,
                    builtInColors("#FFFFFF", "#1A1A1A", "#007AFF", "#F5F5F5", "#333333", "#111111",
                                  "#F0F0F0", "#D63384", "#555555"));
    return theme;
}

const Theme &Theme::dark()
{
    static const Theme theme =
        makeBuiltIn("5D0C4C2E-8F1A-4B7E-9C61-0A1F3E7B2D02", "Folian Dark", Appearance::Dark,
                    builtInColors("#1E1E1E", "#E0E0E0", "#64B5F6", "#252525", "#CCCCCC", "#FFFFFF",
                                  "#2D2D2D", "#CE9178", "#AAAAAA"));
    return theme;
}

const Theme &Theme::sepia()
{
    static const Theme theme =
        makeBuiltIn("5D0C4C2E-8F1A-4B7E-9C61-0A1F3E7B2D03", "Folian Sepia", Appearance::Light,
                    builtInColors("#F5E6D0", "#3E2723", "#8D6E63", "#EDE0CF", "#4E342E", "#3E2723",
                                  "#E8D5BF", "#6D4C41", "#5D4037"));
    return theme;
}

QString Theme::appearanceRawValue(Appearance appearance)
{
    // Any value other than Dark is written as "light".
    return appearance == Appearance::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}

std::optional<Theme::Appearance> Theme::appearanceFromRawValue(const QString &raw)
{
    // The match is exact and case-sensitive: "Dark" gives nullopt.
    if (raw == QLatin1String("light"))
        return Appearance::Light;
    if (raw == QLatin1String("dark"))
        return Appearance::Dark;
    return std::nullopt;
}

QString Theme::idString() const
{
    // Upper case without braces, which is a form isUuidText accepts when the file is read back.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QByteArray Theme::toFileData() const
{
    // JSON has no form for NaN or infinity, so such a theme is refused before anything is built.
    if (!std::isfinite(typography.baseFontSize) || !std::isfinite(typography.lineHeight))
        throw ThemeFileError(AppLanguage::pick(
            QStringLiteral(
                "Nie można zapisać motywu: rozmiar czcionki lub wysokość linii nie jest liczbą."),
            QStringLiteral(
                "The theme cannot be saved: its font size or line height is not a number.")));

    QJsonObject colorObject;
    // The colours are written by the same table fromFileData reads, so every key written is one it
    // expects.
    for (const ColorMember &m : colorMembers)
        colorObject.insert(QLatin1String(m.key), colors.*m.field);

    QJsonObject typographyObject;
    typographyObject.insert(QStringLiteral("fontFamily"), typography.fontFamily);
    typographyObject.insert(QStringLiteral("monoFontFamily"), typography.monoFontFamily);
    typographyObject.insert(QStringLiteral("baseFontSize"), typography.baseFontSize);
    typographyObject.insert(QStringLiteral("lineHeight"), typography.lineHeight);

    // QJsonObject keeps its keys sorted, which gives the file's member order.
    QJsonObject root;
    root.insert(QStringLiteral("id"), idString());
    root.insert(QStringLiteral("name"), name);
    root.insert(QStringLiteral("version"), version);
    root.insert(QStringLiteral("appearance"), appearanceRawValue(appearance));
    root.insert(QStringLiteral("colors"), colorObject);
    root.insert(QStringLiteral("typography"), typographyObject);
    root.insert(QStringLiteral("isBuiltIn"), isBuiltIn);
    // Indented JSON, so the file stays readable by hand.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

Theme Theme::fromFileData(const QByteArray &data)
{
    QJsonParseError parseError;
    // The offset counts UTF-8 bytes. The message decodes the bytes before it and adds one for a
    // position that starts at 1. For example, an offset of 4 after "ą" and two ASCII bytes is
    // reported as character 4.
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    // The parser's own text ("illegal value") is English and says nothing
    // to a user; where the file breaks off does.
    if (parseError.error != QJsonParseError::NoError)
        fail(
            AppLanguage::pick(
                QStringLiteral("Plik motywu nie jest poprawnym plikiem JSON (błąd przy znaku %1)."),
                QStringLiteral("The theme file is not valid JSON (error at character %1)."))
                .arg(QString::fromUtf8(data.left(parseError.offset)).size() + 1));
    // An array or a scalar at the top level is refused.
    if (!document.isObject())
        fail(AppLanguage::pick(QStringLiteral("Plik motywu nie zawiera obiektu JSON."),
                               QStringLiteral("The theme file does not hold a JSON object.")));
    const QJsonObject root = document.object();

    Theme theme;
    // Members are read in a fixed order, and the first failure throws. A file with several
    // problems therefore reports only the first one met: id, name, version, appearance, colours,
    // typography and then isBuiltIn.
    const QString idText = stringMember(root, QString(), "id");
    if (!isUuidText(idText))
        fail(AppLanguage::pick(QStringLiteral("„id” w pliku motywu nie jest identyfikatorem UUID."),
                               QStringLiteral("\"id\" in the theme file is not a UUID.")));
    theme.id = QUuid::fromString(idText);
    theme.name = stringMember(root, QString(), "name");

    // 2.0 is accepted as 2, while 2.5 is refused because trunc changes it.
    const double version = numberMember(root, QString(), "version");
    // The range check also rejects values a 64-bit integer cannot hold.
    if (std::trunc(version) != version || version < -9.2e18 || version > 9.2e18)
        fail(AppLanguage::pick(
            QStringLiteral("„version” w pliku motywu nie jest liczbą całkowitą."),
            QStringLiteral("\"version\" in the theme file is not a whole number.")));
    // The range check above keeps this conversion within qint64.
    theme.version = qint64(version);

    const std::optional<Appearance> appearance =
        appearanceFromRawValue(stringMember(root, QString(), "appearance"));
    if (!appearance)
        fail(AppLanguage::pick(
            QStringLiteral("„appearance” w pliku motywu nie jest ani „light”, ani „dark”."),
            QStringLiteral("\"appearance\" in the theme file is neither \"light\" nor \"dark\".")));
    theme.appearance = *appearance;

    // All fifteen colour members must be present as strings. Their text is not checked as a
    // colour, and members outside the table are ignored.
    const QJsonObject colorObject = objectMember(root, "colors");
    const QString colorPath = QStringLiteral("colors.");
    for (const ColorMember &m : colorMembers)
        theme.colors.*m.field = stringMember(colorObject, colorPath, m.key);

    const QJsonObject typographyObject = objectMember(root, "typography");
    const QString typographyPath = QStringLiteral("typography.");
    theme.typography.fontFamily = stringMember(typographyObject, typographyPath, "fontFamily");
    theme.typography.monoFontFamily =
        stringMember(typographyObject, typographyPath, "monoFontFamily");
    theme.typography.baseFontSize = numberMember(typographyObject, typographyPath, "baseFontSize");
    theme.typography.lineHeight = numberMember(typographyObject, typographyPath, "lineHeight");

    // It must be a JSON boolean; a number such as 0 or 1 is refused.
    const QJsonValue builtIn = member(root, QString(), "isBuiltIn");
    if (!builtIn.isBool())
        wrongType(QString(), "isBuiltIn", "boolean");
    theme.isBuiltIn = builtIn.toBool();
    return theme;
}

// Spaces and "/" become "-", the text is lower-cased, NUL characters are removed and leading dots
// are stripped. For example, "My Theme" gives "my-theme.qeltheme", and "../x" gives "-x.qeltheme".
// A name that ends up empty, such as "..", becomes "theme".
QString Theme::fileName(const QString &name)
{
    QString base = name;
    base.replace(QLatin1Char(' '), QLatin1Char('-'));
    base = base.toLower();
    base.replace(QLatin1Char('/'), QLatin1Char('-'));
    base.remove(QChar(0));
    qsizetype dots = 0;
    while (dots < base.size() && base.at(dots) == QLatin1Char('.'))
        ++dots;
    base.remove(0, dots);
    if (base.isEmpty())
        base = QStringLiteral("theme");
    return base + QLatin1String(".qeltheme");
}

size_t qHash(const Theme::ThemeColors &c, size_t seed)
{
    // The fields are combined in table order, so equal colour sets give equal hashes.
    QtPrivate::QHashCombine combine;
    for (const ColorMember &m : colorMembers)
        seed = combine(seed, c.*m.field);
    return seed;
}

size_t qHash(const Theme::ThemeTypography &t, size_t seed)
{
    return qHashMulti(seed, t.fontFamily, t.monoFontFamily, t.baseFontSize, t.lineHeight);
}

size_t qHash(const Theme &theme, size_t seed)
{
    // The enum is cast to int to be hashed. The colours and typography use the overloads above.
    return qHashMulti(seed, theme.id, theme.name, theme.version, int(theme.appearance),
                      theme.colors, theme.typography, theme.isBuiltIn);
}
