/*
 * Builds a menu from the model's entries in order, adding separators and actions enabled or
 * checked as each entry says; choosing an action hands its entry to the callback.
 */
#include "Editor/Views/ImageSizeMenu.h"

ImageSizeMenu::ImageSizeMenu(const ImageSizeMenuModel &model,
                             std::function<void(const ImageSizeMenuModel::Entry &)> onChosen,
                             QWidget *parent)
    : QMenu(parent)
{
    setTitle(QStringLiteral("Image"));
    for (const ImageSizeMenuModel::Entry &entry : model.entries) {
        if (entry.isSeparator) {
            addSeparator();
            continue;
        }
        QAction *action = addAction(entry.title);
        action->setEnabled(entry.enabled);
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        // Entries with no action stay listed but do nothing when chosen.
        if (entry.action == ImageSizeMenuModel::Action::none)
            continue;
        // The callback and entry are captured as copies, so the handler does not depend on the
        // model outliving the menu.
        connect(action, &QAction::triggered, this, [onChosen, entry] {
            if (onChosen)
                onChosen(entry);
        });
    }
}
