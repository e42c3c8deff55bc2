#pragma once

#include "Editor/Images/ImageLineEdits.h"

#include <QList>
#include <QString>

#include <optional>

// The context menu of a line that shows an image: a title, the width
// presets with the current one checked, "Remove Size Constraint" (enabled
// only while the line has a width) and "Delete Image". Texts are taken in
// the interface language when the model is built.
struct ImageSizeMenuModel
{
    enum class Action { none, setWidth, removeWidth, deleteImage };

    struct Entry
    {
        bool isSeparator = false;
        QString title;
        Action action = Action::none;
        // The width a preset writes.
        QString width;
        bool enabled = true;
        bool checked = false;
    };

    ImageLineEdits::ImageLine line;
    QList<Entry> entries;

    // The width presets in menu order: the value written and its title.
    struct Preset
    {
        QString width;
        QString title;
    };
    static QList<Preset> presets();

    // The menu for a right click at the character `index`; nothing where the
    // ordinary menu belongs (past the end of the text, a line without image).
    static std::optional<ImageSizeMenuModel> forIndex(const QString &text, qsizetype index);

    // The edit an entry makes on the text as it is now; nothing for the title
    // and separators, or when the line has changed since the menu was built.
    std::optional<TextEditPlan> editFor(const Entry &entry, const QString &text) const;
};
