#include "Rendering/HtmlTag.h"

#include <QtTest>

namespace {

// Every tag found walking on from each name's end, as the passes walk:
// "name@open", a closing tag with a leading "/". Characters outside
// printable ASCII are written as \x{hex}.
QString tagsFound(const QString &html)
{
    const auto shown = [](QStringView text) {
        QString out;
        for (const QChar c : text) {
            if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
                out += c;
            else
                out += QStringLiteral("\\x{%1}").arg(c.unicode(), 0, 16);
        }
        return out;
    };
    QStringList found;
    qsizetype from = 0;
    while (const std::optional<HtmlTag> tag = HtmlTag::find(html, from)) {
        found << QStringLiteral("%1%2@%3")
                     .arg(tag->closing ? QStringLiteral("/") : QString(), shown(tag->name(html)))
                     .arg(tag->open);
        from = tag->nameEnd;
    }
    return found.join(u' ');
}

// The first tag's attributes as "name", "name=value" or "name=<q>value<q>",
// then "end@" and where the tag ends (-1 when the text ends inside it).
QString attributesRead(const QString &html)
{
    const std::optional<HtmlTag> tag = HtmlTag::find(html, 0);
    if (!tag)
        return QStringLiteral("no tag");
    QStringList read;
    const qsizetype end = tag->readAttributes(html, [&](const HtmlTag::Attribute &attribute) {
        QString text = attribute.name.toString();
        if (attribute.equals >= 0) {
            const QString quote = attribute.quote.isNull() ? QString() : QString(attribute.quote);
            text += u'=' + quote +
                html.mid(attribute.valueStart, attribute.valueEnd - attribute.valueStart) + quote;
        }
        read << text;
    });
    read << QStringLiteral("end@%1").arg(end);
    return read.join(u' ');
}

} // namespace

class HtmlTagTest : public QObject
{
    Q_OBJECT

private slots:
    // A name runs to HTML white space (tab, line feed, form feed, carriage
    // return, space), "/" or ">": a browser reads "<p&nbsp;title=x>" as one
    // tag named "p&nbsp;title=x", not as a paragraph. Anything else, "<"
    // and NUL included, is part of the name, and a walk that goes on from a
    // name's end reads a run such as "<a<a<a" once, as one tag.
    void namesEndAtHtmlWhiteSpace_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("tags");

        QTest::newRow("each HTML white space ends a name")
            << "<p\tx><p\nx><p\fx><p\rx><p x>"
            << "p@0 p@5 p@10 p@15 p@20";
        QTest::newRow("no-break space, vertical tab, line separator do not")
            << QString::fromUtf16(u"<p\u00A0title=x><p\u000Bx><p\u2028x>")
            << "p\\x{a0}title=x@0 p\\x{b}x@11 p\\x{2028}x@16";
        QTest::newRow("slash and bracket end a name") << "<br/><img/src=x><b>"
                                                      << "br@0 img@5 b@16";
        QTest::newRow("a run of unended names is one tag") << "<a<a<a<img src=x>"
                                                           << "a<a<a<img@0";
        QTest::newRow("names set apart by spaces are tags each") << "<a <a <img src=x>"
                                                                 << "a@0 a@3 img@6";
        QTest::newRow("NUL is part of a name")
            << QStringLiteral("<a") + QChar(0) + QStringLiteral("b<i>")
            << "a\\x{0}b<i@0";
        QTest::newRow("closing tags") << "</a></ b></a<b>"
                                      << "/a@0 /a<b@9";
        QTest::newRow("no letter after the bracket, no tag") << "<1 <- <!-- <a"
                                                             << "a@11";
        QTest::newRow("text ending inside a name") << "x<abc"
                                                   << "abc@1";
        QTest::newRow("a bracket at the very end") << "a<"
                                                   << "";
    }

    void namesEndAtHtmlWhiteSpace()
    {
        QFETCH(QString, html);
        QFETCH(QString, tags);
        QCOMPARE(tagsFound(html), tags);

        // A search for one tag's "<" that asks whether it lies inside a name
        // agrees with the walk: every "<" the walk finds, and no other.
        QList<qsizetype> walked;
        qsizetype from = 0;
        while (const std::optional<HtmlTag> tag = HtmlTag::find(html, from)) {
            walked << tag->open;
            from = tag->nameEnd;
        }
        for (qsizetype open = 0; open + 1 < html.size(); ++open) {
            const qsizetype nameStart = open + (html[open + 1] == u'/' ? 2 : 1);
            if (html[open] != u'<' || nameStart >= html.size() ||
                !html[nameStart].isLetter() || html[nameStart].unicode() > 0x7F)
                continue;
            QVERIFY2(walked.contains(open) != HtmlTag::isInsideName(html, open),
                     qPrintable(QString::number(open)));
        }
    }

    void insideAName_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("inside");
        QTest::newRow("after a name") << "<a<img" << true;
        QTest::newRow("after white space") << "<a <img" << false;
        QTest::newRow("after a closing tag's name") << "</a<img" << true;
        QTest::newRow("after a slash") << "<a/<img" << false;
        QTest::newRow("after a tag's end") << "<a>\n<img" << false;
        QTest::newRow("after a bracket that starts no tag") << "<1<img" << false;
        QTest::newRow("after such a bracket inside a name") << "<a<<img" << true;
        QTest::newRow("after a no-break space in a name")
            << QString::fromUtf16(u"<a\u00A0<img") << true;
        QTest::newRow("at the start of text") << "x<img" << false;
    }

    // Whether the last "<" of the text starts a tag.
    void insideAName()
    {
        QFETCH(QString, html);
        QFETCH(bool, inside);
        QCOMPARE(HtmlTag::isInsideName(html, html.lastIndexOf(u'<')), inside);
    }

    // Attribute names end as tag names do (and at "="); a quoted value may
    // hold ">", and a tag whose value the text ends inside is no tag.
    void attributesAsABrowserReadsThem_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("attributes");

        QTest::newRow("bare, unquoted and quoted values")
            << "<img a b=1 c='2>' d = \"3\" >"
            << "a b=1 c='2>' d=\"3\" end@26";
        QTest::newRow("only HTML white space ends an attribute name")
            << QString::fromUtf16(u"<p style\u00A0=\"x\" t\u000Bu\tv>")
            << QString::fromUtf16(u"style\u00A0=\"x\" t\u000Bu v end@19");
        QTest::newRow("slashes between attributes") << "<img/a/b=1/>"
                                                    << "a b=1/ end@11";
        QTest::newRow("a leading equals sign belongs to the name") << "<p =x y>"
                                                                   << "=x y end@7";
        QTest::newRow("a quote never closed") << "<img src=\"/a.png <b>text"
                                              << "end@-1";
        QTest::newRow("a tag never closed") << "<img a b"
                                            << "a b end@-1";
    }

    void attributesAsABrowserReadsThem()
    {
        QFETCH(QString, html);
        QFETCH(QString, attributes);
        QCOMPARE(attributesRead(html), attributes);
    }
};

QTEST_GUILESS_MAIN(HtmlTagTest)
#include "tst_htmltag.moc"
