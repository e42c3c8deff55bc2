#pragma once

#include "Editor/EditorPreview.h"
#include "Editor/PreviewBodyWorker.h"

// Reaches an EditorPreview's rendering thread from a test.
class EditorPreviewProbe
{
public:
    // None when the text is rendered at once.
    static PreviewBodyWorker *backgroundWorker(EditorPreview &preview)
    {
        return preview.m_worker.get();
    }
};
