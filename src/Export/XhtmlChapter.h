#pragma once

#include <QList>
#include <QString>

// A rendered note body made into the body of a well-formed XHTML chapter
// that a book reader accepts: parsed as HTML and written back as XML (void
// tags closed, entities as characters, bare attributes given values), with
// what a book cannot carry taken out.
class XhtmlChapter
{
public:
    struct Heading
    {
        QString id;
        QString title;
        int level = 1;

        friend bool operator==(const Heading &, const Heading &) = default;
    };

    // Throws ExportError when the body cannot be read to its end.
    explicit XhtmlChapter(const QString &bodyHTML);

    // The body's content as XHTML, without the body element itself.
    const QString &body() const { return m_body; }
    // The h1 to h3 elements in document order, each with its id and text.
    const QList<Heading> &headings() const { return m_headings; }
    // How many ids were tried while making the chapter's ids unique: the
    // work that grows with repeated headings.
    qsizetype idsTried() const { return m_idsTried; }

private:
    QString m_body;
    QList<Heading> m_headings;
    qsizetype m_idsTried = 0;
};
