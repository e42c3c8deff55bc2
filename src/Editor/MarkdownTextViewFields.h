#pragma once

#include "Editor/DocumentText.h"
#include "Preview/ScrollSource.h"
#include "Rendering/Theme.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the owner of a Markdown text view hands it at every update: the
// text and theme to show, the shared scroll position, and where the view
// reports the user's edits, its own scrolling and pasted images.
struct MarkdownTextViewFields
{
    // The note's Markdown source. The view replaces its text only when this
    // differs from what it showed or reported last; nothing leaves its text
    // as it is.
    std::optional<QString> text;
    // The theme whose colours and typography the editor uses.
    Theme theme = Theme::light();
    // The shared scroll position, 0 to 1, and the side that moved it last.
    // The view follows it only when the preview moved last.
    double scrollPercent = 0.0;
    ScrollSource scrollSource = ScrollSource::none;

    // Called after every change the user makes, with the view's text as
    // read from its document: the view keeps no copy of its own, so
    // whoever needs the text as it stands at some moment reads it then (a
    // whole copy per keystroke would cost a long note more than the
    // keystroke). It keeps the last text once the view is gone.
    std::function<void(const std::shared_ptr<const DocumentText> &)> onTextChanged;
    // Called with the view's own scroll position when it scrolls.
    std::function<void(double)> onScrollChanged;
    // Turns a pasted or dropped image (its data and file name) into the
    // Markdown to insert; nothing inserts nothing.
    std::function<std::optional<QString>(const QByteArray &, const QString &)> onImagePaste;
    // Asked before pasted or dropped text replaces the range (start and
    // length in UTF-16 units) of the text: false leaves the text as it is
    // (the owner tells the user why). Without it, everything is inserted.
    std::function<bool(qsizetype, qsizetype, const QString &)> mayInsertText;
};
