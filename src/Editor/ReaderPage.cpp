/*
 * Builds the reader window's HTML page and title, and decides which clicked links open outside it.
 */
#include "Editor/ReaderPage.h"

#include "Preview/PreviewPage.h"

namespace ReaderPage {

namespace {

const char *const kReadingRules =
    "        body { max-width: 720px; margin: 0 auto; padding: 60px 40px 100px 40px; cursor: "
    "default; -webkit-user-select: text; }\n"
    "        img { max-width: 100%; height: auto; border-radius: 8px; display: block; margin: "
    "16px auto; }\n"
    "        p > img:only-child { margin: 24px auto; }\n"
    "        html { scroll-behavior: smooth; }\n"
    "        p { margin: 0.8em 0; }\n"
    "        h1 { margin-top: 2em; }\n"
    "        h2 { margin-top: 1.8em; }\n"
    "        blockquote { margin: 1.2em 0; padding: 0.8em 1.2em; }\n"
    "        pre { padding: 20px; border-radius: 10px; }\n";

} // namespace

QString build(const QString &css, const QString &body)
{
    // The reading rules sit in a second style block after the theme's CSS, so at equal specificity
    // they win over it.
    return PreviewPage::headText() + css + QStringLiteral("</style>\n    <style>\n") +
        QString::fromLatin1(kReadingRules) + QStringLiteral("    </style>\n</head>\n<body>\n    ") +
        body + QStringLiteral("\n</body>\n</html>");
}

QString windowTitle(const QString &noteTitle)
{
    return noteTitle.isEmpty() ? QStringLiteral("Reader") : noteTitle;
}

bool opensExternally(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    // A mail link needs an address: "mailto:" alone gives false.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty();
}

} // namespace ReaderPage
