/*
 * Holds the fixed texts the preview page is made from and joins them around a theme CSS and a
 * body. It can read the CSS back out of a page built that way. It derives the
 * Content-Security-Policy from a SHA-256 hash of the page script. Both closingText and
 * contentSecurityPolicy take the script from scriptText(), so the text served and the hash allowed
 * always match. The page script's fetchContent, scrollToPercent and scroll listener are the
 * functions the host's generated snippets call and the sources of the messages the host receives.
 */
#include "Preview/PreviewPage.h"

#include <QCryptographicHash>

namespace {

// The head ends inside an open style element, so the theme CSS follows it directly; this first
// style element of the head is the one whose text replaceThemeCSS sets.
const char *const kHead =
    "<!DOCTYPE html>\n"
    "<html>\n"
    "<head>\n"
    "    <meta charset=\"utf-8\">\n"
    "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "    <style>";

// The fixed layout rules sit in a second style element, so replacing the theme CSS leaves them
// alone; the text ends inside the content div, whose inner HTML fetchContent replaces.
const char *const kMiddle =
    "</style>\n"
    "    <style>\n"
    "        body { margin: 0; padding: 20px 32px; }\n"
    "        img { max-width: 100%; height: auto; border-radius: 8px; display: block; margin: 12px 0; }\n"
    "        p > img:only-child { margin: 16px auto; }\n"
    "    </style>\n"
    "</head>\n"
    "<body>\n"
    "    <div id=\"content\">";

// The page script. Each request is held in _contentRequest, a newer call aborts the older one, and
// the callbacks of a replaced request return early. A non-200 status or a network error posts the
// address to bodyHandler. For 50 ms after a programmatic scroll, _isApplyingScroll keeps the
// listener from posting back. For example, with scrollHeight 3000 and innerHeight 1000, maxScroll
// is 2000, and scrollY 500 posts 0.25.
const char *const kScript =
    "\n"
    "        var _isApplyingScroll = false;\n"
    "        var _contentRequest = null;\n"
    "        function fetchContent(address, pct) {\n"
    "            if (_contentRequest) _contentRequest.abort();\n"
    "            var request = new XMLHttpRequest();\n"
    "            _contentRequest = request;\n"
    "            function failed() {\n"
    "                if (_contentRequest !== request) return;\n"
    "                _contentRequest = null;\n"
    "                if (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bodyHandler) {\n"
    "                    window.webkit.messageHandlers.bodyHandler.postMessage(address);\n"
    "                }\n"
    "            }\n"
    "            request.onload = function() {\n"
    "                if (_contentRequest !== request) return;\n"
    "                if (request.status !== 200) { failed(); return; }\n"
    "                _contentRequest = null;\n"
    "                document.getElementById('content').innerHTML = request.responseText;\n"
    "                if (typeof pct === 'number') scrollToPercent(pct);\n"
    "            };\n"
    "            request.onerror = failed;\n"
    "            request.open('GET', address);\n"
    "            request.send();\n"
    "        }\n"
    "        function scrollToPercent(pct) {\n"
    "            var maxScroll = document.body.scrollHeight - window.innerHeight;\n"
    "            if (maxScroll <= 0) return;\n"
    "            _isApplyingScroll = true;\n"
    "            window.scrollTo(0, maxScroll * pct);\n"
    "            setTimeout(function() { _isApplyingScroll = false; }, 50);\n"
    "        }\n"
    "        window.addEventListener('scroll', function() {\n"
    "            if (_isApplyingScroll) return;\n"
    "            var maxScroll = document.body.scrollHeight - window.innerHeight;\n"
    "            if (maxScroll <= 0) return;\n"
    "            var pct = window.scrollY / maxScroll;\n"
    "            pct = Math.min(Math.max(pct, 0), 1);\n"
    "            if (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.scrollHandler) {\n"
    "                window.webkit.messageHandlers.scrollHandler.postMessage(pct);\n"
    "            }\n"
    "        });\n"
    "    ";

} // namespace

namespace PreviewPage {

QString headText()
{
    // The fixed texts are plain ASCII, so reading them as Latin-1 keeps every character.
    return QString::fromLatin1(kHead);
}

QString middleText()
{
    return QString::fromLatin1(kMiddle);
}

QString scriptText()
{
    return QString::fromLatin1(kScript);
}

QString closingText()
{
    // The script element holds exactly scriptText(), with nothing added inside the tags, because
    // the policy's hash covers exactly those characters.
    return QStringLiteral("</div>\n    <script>") + scriptText() +
        QStringLiteral("</script>\n</body>\n</html>");
}

QString build(const QString &css, const QString &body)
{
    return headText() + css + middleText() + body + closingText();
}

std::optional<QString> css(const QString &page)
{
    // Each of these is built once, on the first call.
    static const QString head = headText();
    static const QString middle = middleText();
    if (!page.startsWith(head))
        return std::nullopt;
    // The engine ends the style element at its first closing tag, and so
    // does this: what it reads as the page's CSS is what is returned.
    const qsizetype end = page.indexOf(middle, head.size());
    if (end < 0)
        return std::nullopt;
    return page.mid(head.size(), end - head.size());
}

QString contentSecurityPolicy()
{
    // The hash is taken from the script text itself, so the policy can never
    // fall out of step with the page.
    const QByteArray digest =
        QCryptographicHash::hash(scriptText().toUtf8(), QCryptographicHash::Sha256);
    // connect-src allows only qfpage addresses, the scheme fetchContent reads bodies from; the
    // hash is base64 of the raw SHA-256 digest.
    return QStringLiteral("default-src 'none'; script-src 'sha256-%1'; "
                          "connect-src qfpage:; style-src 'unsafe-inline'; img-src data:; font-src data:; "
                          "media-src data:; base-uri 'none'; form-action 'none'")
        .arg(QString::fromLatin1(digest.toBase64()));
}

} // namespace PreviewPage
