/*
 * Builds the right-click menu for a line that shows an image, and turns a chosen entry into a text
 * edit. forIndex finds the image line under the click, reads its current width and lays out twelve
 * entries: a disabled title, a separator, the six presets, a separator, the remove entry, a
 * separator and the delete entry. The model keeps the line it was built for, and editFor passes
 * that line and the chosen entry's width to ImageLineEdits.
 */
#include "Editor/Images/ImageSizeMenuModel.h"

#include "Base/AppLanguage.h"

// The order here is the menu order; only the 100% title depends on the interface language.
QList<ImageSizeMenuModel::Preset> ImageSizeMenuModel::presets()
{
    return {
        {QStringLiteral("100%"),
         AppLanguage::pick(QStringLiteral("Oryginalny (100%)"), QStringLiteral("Original (100%)"))},
        {QStringLiteral("75%"), QStringLiteral("75%")},
        {QStringLiteral("50%"), QStringLiteral("50%")},
        {QStringLiteral("25%"), QStringLiteral("25%")},
        {QStringLiteral("200px"), QStringLiteral("200px")},
        {QStringLiteral("400px"), QStringLiteral("400px")},
    };
}

namespace {

// Separators keep Action::none, so editFor returns nothing for them.
ImageSizeMenuModel::Entry separator()
{
    ImageSizeMenuModel::Entry entry;
    entry.isSeparator = true;
    entry.enabled = false;
    return entry;
}

} // namespace

std::optional<ImageSizeMenuModel> ImageSizeMenuModel::forIndex(const QString &text, qsizetype index)
{
    const std::optional<ImageLineEdits::ImageLine> line = ImageLineEdits::imageLineAt(text, index);
    if (!line)
        return std::nullopt;
    const std::optional<QString> width = ImageLineEdits::currentWidth(line->lineText);

    ImageSizeMenuModel model;
    model.line = *line;
    Entry title;
    title.title = AppLanguage::pick(QStringLiteral("Rozmiar obrazu"), QStringLiteral("Image Size"));
    title.enabled = false;
    model.entries << title << separator();
    for (const Preset &preset : presets()) {
        Entry entry;
        entry.title = preset.title;
        entry.action = Action::setWidth;
        entry.width = preset.width;
        // A preset is checked only when the line's width string equals its value exactly: a width
        // of "50%" checks the 50% entry, while "300px" checks none.
        entry.checked = width && *width == preset.width;
        model.entries << entry;
    }
    model.entries << separator();
    Entry remove;
    remove.title = AppLanguage::pick(QStringLiteral("Usuń ograniczenie rozmiaru"),
                                     QStringLiteral("Remove Size Constraint"));
    remove.action = Action::removeWidth;
    remove.enabled = width.has_value();
    model.entries << remove << separator();
    Entry deleteImage;
    deleteImage.title =
        AppLanguage::pick(QStringLiteral("Usuń obraz"), QStringLiteral("Delete Image"));
    deleteImage.action = Action::deleteImage;
    model.entries << deleteImage;
    return model;
}

std::optional<TextEditPlan> ImageSizeMenuModel::editFor(const Entry &entry,
                                                        const QString &text) const
{
    switch (entry.action) {
    case Action::setWidth:
        return ImageLineEdits::setWidth(text, line, entry.width);
    case Action::removeWidth:
        return ImageLineEdits::removeWidth(text, line);
    case Action::deleteImage:
        return ImageLineEdits::deleteLine(text, line);
    case Action::none:
        break;
    }
    return std::nullopt;
}
