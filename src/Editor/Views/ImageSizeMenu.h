#pragma once

#include "Editor/Images/ImageSizeMenuModel.h"

#include <QMenu>

#include <functional>

// The image line's context menu, built from its model. Choosing an item
// calls `onChosen` with the model's entry.
class ImageSizeMenu : public QMenu
{
    Q_OBJECT
public:
    ImageSizeMenu(const ImageSizeMenuModel &model,
                  std::function<void(const ImageSizeMenuModel::Entry &)> onChosen,
                  QWidget *parent = nullptr);
};
